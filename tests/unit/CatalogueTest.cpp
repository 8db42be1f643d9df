#include "processor/ParamTable.h"
#include "dsp/Module.h"
#include "ui/Gfx.h"
#include "ui/ModuleCatalogue.h"

#include <gtest/gtest.h>

using namespace veltra;
using namespace veltra::ui;

namespace
{
// The parameter exists, belongs to the module and has the kind its control needs.
void expectParam (const char* id, const ModuleInfo& m, int kind, const char* where)
{
    ASSERT_NE (id, nullptr) << m.key << " " << where;
    const auto* spec = findParamSpec (id);
    ASSERT_NE (spec, nullptr) << id << " (" << where << ")";
    EXPECT_TRUE (juce::String (id).startsWith (juce::String (m.key) + "_")) << id;
    EXPECT_EQ (spec->kind, kind) << id << " (" << where << ")";
}
} // namespace

TEST (Catalogue, RecordsFollowModuleOrder)
{
    const auto& cat = getModuleCatalogue();
    ASSERT_EQ (cat.size(), (size_t) numModules);

    for (int i = 0; i < numModules; ++i)
    {
        EXPECT_EQ (cat[(size_t) i].moduleIndex, i);
        EXPECT_STREQ (cat[(size_t) i].key, modulePrefixes[i]);
    }
    EXPECT_STREQ (cat[ModuleId::Reverb].name, "Reverb");
    EXPECT_EQ (cat[ModuleId::Motion].colour, 0xffd3d77cu);
}

TEST (Catalogue, EveryIdExistsWithTheKindOfItsControl)
{
    for (const auto& m : getModuleCatalogue())
    {
        for (int i = 0; i < 5; ++i)
            expectParam (m.panelIds[i], m, ParamKind::Float, "panel knob");
        if (m.panelIds[5] != nullptr)
            expectParam (m.panelIds[5], m, ParamKind::Choice, "panel selector");

        for (const auto& g : m.groups)
        {
            expectParam (g.idA, m, ParamKind::Float, "group knob A");
            if (g.idB != nullptr)
                expectParam (g.idB, m, ParamKind::Float, "group knob B");
            EXPECT_NE (g.title, nullptr);
            EXPECT_NE (g.subtitle, nullptr);
        }

        for (const auto& o : m.options)
        {
            switch (o.kind)
            {
                case OptionKind::Selector: expectParam (o.paramId, m, ParamKind::Choice, "selector row"); break;
                case OptionKind::Toggle:
                    expectParam (o.paramId, m, ParamKind::Bool, "toggle row");
                    EXPECT_NE (o.description, nullptr) << o.paramId;
                    break;
                case OptionKind::NoteGrid: EXPECT_STREQ (o.paramId, "dly_note"); break;
                default: ADD_FAILURE() << "unknown option kind " << o.kind;
            }
            EXPECT_NE (o.label, nullptr);
        }
    }
}

TEST (Catalogue, ListsPerModule)
{
    struct Expected { size_t groups; size_t options; std::vector<size_t> singleKnobGroups; const char* selectorLabel; };
    const Expected expected[numModules] = {
        { 4, 3, { 3 }, "Tipo" },          // sat
        { 4, 2, { 3 }, "Voces" },         // orb
        { 4, 3, { 2, 3 }, "Modo" },       // wrp
        { 4, 6, {}, "Tiempo" },           // dly
        { 4, 4, {}, "Espacio" },          // rev
        { 4, 3, {}, "Intervalo" },        // nov
        { 4, 4, {}, "Tipo" },             // flt
        { 4, 3, { 2, 3 }, "Forma" },      // mot
        { 3, 3, { 1 }, "Detectar en" },   // foc
        { 4, 3, {}, "Tipo" },             // noi
    };

    const auto& cat = getModuleCatalogue();
    for (int i = 0; i < numModules; ++i)
    {
        const auto& m = cat[(size_t) i];
        const auto& e = expected[i];
        EXPECT_EQ (m.groups.size(), e.groups) << m.key;
        EXPECT_EQ (m.options.size(), e.options) << m.key;
        EXPECT_EQ (fromUtf8 (m.selectorLabel), fromUtf8 (e.selectorLabel)) << m.key;

        std::vector<size_t> single;
        for (size_t g = 0; g < m.groups.size(); ++g)
            if (m.groups[g].idB == nullptr)
                single.push_back (g);
        EXPECT_EQ (single, e.singleKnobGroups) << m.key;
    }

    // Only the Delay has no selector of its own: its side panel shows the time selector.
    for (const auto& m : cat)
        EXPECT_EQ (m.panelIds[5] == nullptr, juce::String (m.key) == "dly") << m.key;

    const auto& delay = cat[ModuleId::Delay];
    EXPECT_EQ (delay.options.front().kind, (int) OptionKind::NoteGrid);
    EXPECT_STREQ (delay.options.back().paramId, "dly_rev");
}

TEST (Catalogue, SpotTexts)
{
    const auto& cat = getModuleCatalogue();
    EXPECT_EQ (fromUtf8 (cat[ModuleId::Orbit].groups[1].subtitle), juce::String::fromUTF8 ("Retardo y realimentaci\xc3\xb3n"));
    EXPECT_EQ (fromUtf8 (cat[ModuleId::Orbit].groups[1].subtitle).length(), 24);
    EXPECT_EQ (fromUtf8 (cat[ModuleId::Saturate].description), juce::String::fromUTF8 ("Calor y arm\xc3\xb3nicos anal\xc3\xb3gicos"));
    EXPECT_EQ (fromUtf8 (cat[ModuleId::Focus].options[2].label), "Escuchar solo el cambio");
    EXPECT_EQ (fromUtf8 (cat[ModuleId::Noise].panelIds[4]), "noi_tone");
    EXPECT_EQ (fromUtf8 (nullptr), juce::String());
}

TEST (Catalogue, ModuleColourClampsTheIndex)
{
    EXPECT_EQ (moduleColour (-3), juce::Colour (0xffe8a65e));
    EXPECT_EQ (moduleColour (0), juce::Colour (0xffe8a65e));
    EXPECT_EQ (moduleColour (5), juce::Colour (0xff6ccfc2));
    EXPECT_EQ (moduleColour (9), juce::Colour (0xffcbbfae));
    EXPECT_EQ (moduleColour (12), juce::Colour (0xffcbbfae));
}

TEST (Catalogue, FindParamSpecIsExact)
{
    const auto* drive = findParamSpec ("sat_drive");
    ASSERT_NE (drive, nullptr);
    EXPECT_STREQ (drive->id, "sat_drive");
    EXPECT_EQ (drive, &getParamSpecs()[2]);   // sat_on, sat_type, sat_drive

    EXPECT_EQ (findParamSpec ("SAT_DRIVE"), nullptr);
    EXPECT_EQ (findParamSpec ("sat_drive "), nullptr);
    EXPECT_EQ (findParamSpec (""), nullptr);
    ASSERT_NE (findParamSpec ("m_bypass"), nullptr);
    EXPECT_EQ (findParamSpec ("m_bypass"), &getParamSpecs().back());
}
