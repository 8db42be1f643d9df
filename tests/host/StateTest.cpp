#include "HostedPlugin.h"

using namespace veltra;
using namespace veltra::host;

namespace
{
struct SetValue
{
    const char* id;
    float value;
};

// One value of each kind away from its default and from every factory preset: a choice, a skewed
// float, a plain float, a switch, a Motion step, the master bypass.
const SetValue edits[] = {
    { "sat_type", 2.0f }, { "rev_decay", 12.5f }, { "dly_ms", 777.0f }, { "m_vol", -6.5f },
    { "wrp_on", 1.0f },   { "mot_s1", 1.0f },     { "noi_bits", 7.0f }, { "m_bypass", 1.0f },
};

// A host-side instance taken to "Shimmer Celestial" and then edited by automation.
std::unique_ptr<juce::AudioPluginInstance> editedInstance()
{
    auto plugin = createInstance();
    if (plugin == nullptr)
        return plugin;
    plugin->prepareToPlay (48000.0, 512);
    plugin->setCurrentProgram (4);
    processBlocks (*plugin, 1);
    for (const auto& e : edits)
        setReal (*plugin, e.id, e.value);
    processBlocks (*plugin, 1);
    return plugin;
}

void expectSameState (const juce::XmlElement& restored, const juce::XmlElement& saved)
{
    EXPECT_EQ (restored.getStringAttribute ("preset"), saved.getStringAttribute ("preset"));
    EXPECT_EQ (restored.getStringAttribute ("order"), saved.getStringAttribute ("order"));
    EXPECT_EQ (restored.getStringAttribute ("version"), "1.0.0");

    auto a = stateValues (saved), b = stateValues (restored);
    for (const auto& spec : getParamSpecs())
    {
        ASSERT_TRUE (a.count (spec.id) == 1 && b.count (spec.id) == 1) << spec.id;
        EXPECT_TRUE (sameValue (b[spec.id], a[spec.id])) << spec.id << ": " << b[spec.id] << " vs " << a[spec.id];
    }
}
} // namespace

TEST (HostState, SavedStateHoldsTheEditsPresetAndOrder)
{
    auto plugin = editedInstance();
    ASSERT_NE (plugin, nullptr);
    auto xml = pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);

    EXPECT_TRUE (xml->hasTagName ("VELTRA"));
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Shimmer Celestial");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.0");
    EXPECT_EQ (xml->getStringAttribute ("order"), "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi");

    auto values = stateValues (*xml);
    EXPECT_EQ (values.size(), getParamSpecs().size());
    for (const auto& e : edits)
        EXPECT_TRUE (sameValue (values[e.id], e.value)) << e.id << ": " << values[e.id];
}

TEST (HostState, RoundTripIntoANewInstanceRestoresEverything)
{
    auto source = editedInstance();
    ASSERT_NE (source, nullptr);
    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    auto savedXml = pluginStateXml (saved);
    ASSERT_NE (savedXml, nullptr);

    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    ASSERT_EQ (pluginStateXml (*target)->getStringAttribute ("preset"), "Deep Space Vocal");
    target->prepareToPlay (48000.0, 512);
    target->setStateInformation (saved.getData(), (int) saved.getSize());
    processBlocks (*target, 1);

    auto restored = pluginStateXml (*target);
    ASSERT_NE (restored, nullptr);
    expectSameState (*restored, *savedXml);

    // The host's own view of the parameters follows the restored state too.
    auto values = stateValues (*savedXml);
    for (const auto& spec : getParamSpecs())
    {
        auto* p = tableParam (*target, spec.id);
        ASSERT_NE (p, nullptr) << spec.id;
        EXPECT_NEAR (p->getValue(), toNormalised (spec, values[spec.id]), 1.0e-4f) << spec.id;
    }
}

TEST (HostState, ChainOrderTravelsWithTheState)
{
    auto source = editedInstance();
    ASSERT_NE (source, nullptr);
    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    auto xml = pluginStateXml (saved);
    ASSERT_NE (xml, nullptr);

    // A project saved with another chain order, as the editor leaves it after a drag.
    const juce::String order ("noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat");
    xml->setAttribute ("order", order);
    const auto edited = withPluginState (saved, *xml);
    ASSERT_GT (edited.getSize(), 0u);

    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    first->setStateInformation (edited.getData(), (int) edited.getSize());
    auto firstXml = pluginStateXml (*first);
    ASSERT_NE (firstXml, nullptr);
    EXPECT_EQ (firstXml->getStringAttribute ("order"), order);
    expectSameState (*firstXml, *xml);

    juce::MemoryBlock again;
    first->getStateInformation (again);
    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (again.getData(), (int) again.getSize());
    auto secondXml = pluginStateXml (*second);
    ASSERT_NE (secondXml, nullptr);
    expectSameState (*secondXml, *xml);
}

// Reopening a session: the host selects the saved program first and restores the saved state after it. The
// restored edits must win, in the plug-in's own state, after the first block (which carries the plug-in's
// reported changes back to the host). Program 1 is what a new instance already has, so its change is a no-op.
TEST (HostState, SessionReloadAfterAProgramChangeKeepsTheEdits)
{
    const SetValue sessionEdits[] = {
        { "sat_drive", 0.9f }, { "m_vol", -6.0f }, { "rev_mix", 0.61f }, { "dly_on", 1.0f }, { "flt_type", 1.0f },
    };

    for (const int program : { 0, 1, 5, 9 })
    {
        SCOPED_TRACE ("program " + juce::String (program));
        juce::MemoryBlock saved;
        {
            auto source = createInstance();
            ASSERT_NE (source, nullptr);
            source->prepareToPlay (48000.0, 512);
            source->setCurrentProgram (program);
            processBlocks (*source, 1);
            for (const auto& e : sessionEdits)
                setReal (*source, e.id, e.value);
            processBlocks (*source, 1);
            source->getStateInformation (saved);
        }
        auto savedXml = pluginStateXml (saved);
        ASSERT_NE (savedXml, nullptr);
        for (const auto& e : sessionEdits)
            ASSERT_TRUE (sameValue (stateValues (*savedXml)[e.id], e.value)) << e.id;

        auto target = createInstance();
        ASSERT_NE (target, nullptr);
        target->prepareToPlay (48000.0, 512);
        target->setCurrentProgram (program);
        target->setStateInformation (saved.getData(), (int) saved.getSize());
        processBlocks (*target, 1);

        auto restored = pluginStateXml (*target);
        ASSERT_NE (restored, nullptr);
        int reverted = 0;
        auto values = stateValues (*restored);
        for (const auto& e : sessionEdits)
            if (! sameValue (values[e.id], e.value))
                ++reverted;
        EXPECT_EQ (reverted, 0) << "edits reverted to the program's values";
        expectSameState (*restored, *savedXml);
    }
}
