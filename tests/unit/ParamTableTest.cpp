#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

using namespace veltra;

TEST (ParamTable, RowsPerGroupAndKind)
{
    const auto& specs = getParamSpecs();
    ASSERT_EQ (specs.size(), 143u);
    EXPECT_STREQ (specs.front().id, "sat_on");
    EXPECT_STREQ (specs.back().id, "m_bypass");

    const std::map<juce::String, int> expectedRows { { "sat", 11 }, { "orb", 10 }, { "wrp", 10 }, { "dly", 19 },
                                                     { "rev", 13 }, { "nov", 12 }, { "flt", 13 }, { "mot", 26 },
                                                     { "foc", 9 },  { "noi", 12 }, { "m", 8 } };
    std::map<juce::String, int> rows;
    int kinds[4] = {};
    std::set<juce::String> ids;
    int lastGroup = -1;

    for (const auto& s : specs)
    {
        const juce::String id (s.id);
        EXPECT_TRUE (ids.insert (id).second) << "duplicate " << s.id;
        const auto prefix = id.upToFirstOccurrenceOf ("_", false, false);
        ++rows[prefix];
        ++kinds[s.kind];

        // Groups follow module order and each opens with its switch.
        int group = numModules;
        for (int m = 0; m < numModules; ++m)
            if (prefix == modulePrefixes[m])
                group = m;
        EXPECT_GE (group, lastGroup) << s.id;
        if (group != lastGroup && group < numModules)
        {
            EXPECT_EQ (id, moduleOnParamId (group));
        }
        lastGroup = group;

        if (s.kind == Choice)
        {
            juce::StringArray names;
            names.addTokens (juce::CharPointer_UTF8 (s.choices), "|", "");
            EXPECT_EQ (s.minValue, 0.0f) << s.id;
            EXPECT_EQ (s.maxValue, (float) names.size() - 1) << s.id;
        }
        else
        {
            EXPECT_EQ (s.choices, nullptr) << s.id;
        }
        if (s.kind == Bool)
        {
            EXPECT_EQ (s.minValue, 0.0f);
            EXPECT_EQ (s.maxValue, 1.0f);
            EXPECT_TRUE (s.defaultValue == 0.0f || s.defaultValue == 1.0f) << s.id;
        }
        if (s.kind == Bool || s.kind == Choice)
        {
            EXPECT_EQ (s.format, Plain) << s.id;
        }
        if (s.centreValue > 0.0f)
        {
            EXPECT_EQ (s.kind, Float) << s.id;
            EXPECT_GT (s.centreValue, s.minValue);
            EXPECT_LT (s.centreValue, s.maxValue);
        }
        EXPECT_GE (s.defaultValue, s.minValue) << s.id;
        EXPECT_LE (s.defaultValue, s.maxValue) << s.id;
    }

    EXPECT_EQ (rows, expectedRows);
    EXPECT_EQ (kinds[Float], 80);
    EXPECT_EQ (kinds[Bool], 46);
    EXPECT_EQ (kinds[Choice], 17);
    EXPECT_EQ (kinds[Int], 0);

    // Every format code is used by at least one row.
    std::set<int> formats;
    for (const auto& s : specs)
        formats.insert (s.format);
    EXPECT_EQ (formats.size(), 22u);
}

TEST (ParamTable, ConcurrentFirstCallsSeeOneTable)
{
    const std::vector<ParamSpec>* seen[2] = {};
    std::thread a ([&] { seen[0] = &getParamSpecs(); });
    std::thread b ([&] { seen[1] = &getParamSpecs(); });
    a.join();
    b.join();
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (seen[0]->size(), 143u);
}

TEST (ParameterLayout, HostSeesTableOrderWithSkewsAndDefaults)
{
    VeltraProcessor p;
    const auto& params = p.getParameters();
    const auto& specs = getParamSpecs();
    ASSERT_EQ (params.size(), 143);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), juce::String (specs[(size_t) i].id));
        EXPECT_EQ (withId->getName (100), juce::String (specs[(size_t) i].name));
        EXPECT_EQ (withId->getVersionHint(), 1);
    }

    auto* ms = dynamic_cast<juce::AudioParameterFloat*> (p.apvts.getParameter ("dly_ms"));
    auto* cut = dynamic_cast<juce::AudioParameterFloat*> (p.apvts.getParameter ("flt_cut"));
    ASSERT_NE (ms, nullptr);
    ASSERT_NE (cut, nullptr);
    EXPECT_NEAR (ms->range.skew, 0.4301f, 1.0e-4f);
    EXPECT_NEAR (cut->range.skew, 0.2299f, 1.0e-4f);
    EXPECT_NEAR (ms->range.convertFrom0to1 (0.5f), 400.0f, 0.01f);

    auto* note = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("dly_note"));
    ASSERT_NE (note, nullptr);
    ASSERT_EQ (note->choices.size(), 15);
    EXPECT_EQ (note->choices[0], "1/2");
    EXPECT_EQ (note->choices[14], "1/32 T");
    EXPECT_EQ (juce::roundToInt (note->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (note)->getDefaultValue())), 7);

    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p.apvts.getParameter ("noi_bits")), nullptr);
    EXPECT_GT (p.apvts.getParameter ("sat_on")->getDefaultValue(), 0.5f);
    EXPECT_LT (p.apvts.getParameter ("orb_on")->getDefaultValue(), 0.5f);

    // The processor hands each module its parameters in table order, without the switch.
    const int counts[numModules] = { 10, 9, 9, 18, 12, 11, 12, 25, 8, 11 };
    for (int i = 0; i < numModules; ++i)
        EXPECT_EQ (p.moduleParams[(size_t) i].size(), counts[i]) << modulePrefixes[i];
    EXPECT_EQ (p.moduleParams[Delay][2], p.apvts.getRawParameterValue ("dly_ms"));
    EXPECT_EQ (p.moduleParams[Delay][3], p.apvts.getRawParameterValue ("dly_ratio"));
}
