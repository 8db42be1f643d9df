#include "HostedPlugin.h"

using namespace veltra;
using namespace veltra::host;

namespace
{
struct Expected
{
    const char* id;
    float value;
};

struct ProgramCase
{
    int program;
    int before;                        // program selected first, so that the change is a real one
    const char* name;
    std::vector<Expected> values;
};

// Selects `before`, then `program`, from the host's program list with "m_bypass" on, processing a
// block after each as a host does; returns the plug-in's state.
std::unique_ptr<juce::XmlElement> stateAfterProgramChange (int before, int program)
{
    auto plugin = createInstance();
    if (plugin == nullptr)
        return {};
    plugin->prepareToPlay (48000.0, 512);
    setReal (*plugin, "m_bypass", 1.0f);
    plugin->setCurrentProgram (before);
    processBlocks (*plugin, 1);

    plugin->setCurrentProgram (program);
    processBlocks (*plugin, 1);
    return pluginStateXml (*plugin);
}
} // namespace

TEST (HostPrograms, TenFactoryPresetsInProgramOrder)
{
    const char* names[] = { "Default", "Deep Space Vocal", "Ping-Pong Trap", "Lo-Fi Nocturno", "Shimmer Celestial",
                            "Radio Vieja", "Gate Trance", "Chorus Ancho", "Filtro en Movimiento", "Golpe Seco" };
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (plugin->getProgramName (i), juce::String (juce::CharPointer_UTF8 (names[i]))) << i;
}

// A program change reaches the plug-in's parameters (read back from its state); "m_bypass" is never touched.
TEST (HostPrograms, ProgramChangeReachesTheParameters)
{
    const ProgramCase cases[] = {
        { 2, 1, "Ping-Pong Trap", { { "dly_mode", 2.0f }, { "dly_note", 2.0f }, { "rev_type", 1.0f },
                                    { "rev_decay", 1.8f }, { "orb_on", 0.0f }, { "nov_on", 0.0f } } },
        { 9, 7, "Golpe Seco", { { "foc_on", 1.0f }, { "foc_sus", -0.3f }, { "dly_on", 0.0f }, { "rev_on", 0.0f },
                                { "orb_on", 0.0f }, { "m_width", 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto xml = stateAfterProgramChange (c.before, c.program);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("preset"), c.name);
        auto values = stateValues (*xml);
        EXPECT_EQ (values["m_bypass"], 1.0f);
        for (const auto& e : c.values)
            EXPECT_TRUE (sameValue (values[e.id], e.value)) << e.id << ": " << values[e.id];
    }
}

TEST (HostPrograms, DefaultProgramBringsTableDefaults)
{
    auto xml = stateAfterProgramChange (2, 0);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Default");
    auto values = stateValues (*xml);
    EXPECT_EQ (values["m_bypass"], 1.0f);
    for (const auto& spec : getParamSpecs())
    {
        if (juce::String (spec.id) != "m_bypass")
        {
            EXPECT_TRUE (sameValue (values[spec.id], spec.defaultValue))
                << spec.id << ": " << values[spec.id] << " vs default " << spec.defaultValue;
        }
    }
}

// A host that keeps its own copy of the values must show the plug-in's new ones, for every program, with no
// editor open. JUCE's host hands the plug-in's output changes to the controller, not to its own copy, which
// changes only when the plug-in performs an edit or asks it to read every value again (restartComponent). The
// plug-in performs an edit for each value the program changed, inside the host's call that selects it: JUCE's
// host makes that call from its message loop, so the values are shown once the loop has run.
TEST (HostPrograms, HostSeesEveryValueOfTheSelectedProgram)
{
    for (int program = 0; program < 10; ++program)
    {
        SCOPED_TRACE ("program " + juce::String (program));
        auto plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);
        plugin->setCurrentProgram (program == 1 ? 2 : 1);
        processBlocks (*plugin, 1);
        plugin->setCurrentProgram (program);
        EXPECT_EQ (pluginStateXml (*plugin)->getStringAttribute ("preset"), plugin->getProgramName (program));

        // Returns as soon as the values are shown; the bound only catches values that never come.
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        while (countStaleShownValues (*plugin, false) != 0 && juce::Time::getMillisecondCounter() < giveUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (countStaleShownValues (*plugin, true), 0);

        processBlocks (*plugin, 1);
        EXPECT_EQ (countStaleShownValues (*plugin, true), 0) << "after the next block";
    }
}

// A new instance holds program 1, and the host's program list says so.
TEST (HostPrograms, ANewInstanceNamesTheProgramItHolds)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getCurrentProgram(), 1);
    EXPECT_EQ (plugin->getProgramName (plugin->getCurrentProgram()), "Deep Space Vocal");
    EXPECT_EQ (pluginStateXml (*plugin)->getStringAttribute ("preset"), "Deep Space Vocal");
}
