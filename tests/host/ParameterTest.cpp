#include "HostedPlugin.h"

using namespace veltra;
using namespace veltra::host;

namespace
{
// JUCE's VST3 client numbers each parameter by the hash of its string ID, top bit cleared.
juce::String vst3IdFor (const char* id)
{
    return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
}
} // namespace

TEST (HostParameters, TableRowsComeFirstInTableOrder)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    const auto& specs = getParamSpecs();
    ASSERT_GE (params.size(), (int) specs.size());

    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& spec = specs[i];
        auto* p = params[(int) i];
        SCOPED_TRACE (spec.id);
        EXPECT_EQ (p->getName (128), juce::String (spec.name));
        ASSERT_NE (plugin->getHostedParameter ((int) i), nullptr);
        EXPECT_EQ (plugin->getHostedParameter ((int) i)->getParameterID(), vst3IdFor (spec.id));
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_NEAR (p->getDefaultValue(), normalisedDefault (spec), 1.0e-5f);
        if (spec.kind == Choice || spec.kind == Bool)
        {
            EXPECT_EQ (p->getNumSteps(), (int) spec.maxValue + 1);
        }
    }
}

TEST (HostParameters, WrapperAddsOnlyItsBypassAndProgramParameters)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    const int tableSize = (int) getParamSpecs().size();

    // "m_bypass" is an ordinary parameter: the host's bypass is the wrapper's own one, after the table.
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    EXPECT_GE (params.indexOf (hostBypass), tableSize);
    EXPECT_NE (hostBypass, tableParam (*plugin, "m_bypass"));

    int bypassCount = 0, programCount = 0;
    for (int i = tableSize; i < params.size(); ++i)
    {
        auto* p = params[i];
        if (p == hostBypass)
            ++bypassCount;
        else if (p->getName (128) == "Program" && p->getNumSteps() == plugin->getNumPrograms())
            ++programCount;
        else
            ADD_FAILURE() << "unexpected extra parameter " << p->getName (128);
    }
    EXPECT_EQ (bypassCount, 1);
    EXPECT_EQ (programCount, 1);
}
