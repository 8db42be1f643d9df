// A user preset saved and loaded back in a host that keeps its own copy of every value, as Ardour 7 does: the
// copy starts at each parameter's default and is the host's view of the plug-in (what it shows, saves beside
// the state and compares). Whatever the plug-in holds must reach that copy, or the preset saved from it is
// not what the user saw, and a load must leave both the copy and the plug-in as the preset was saved.
#include "HostCopy.h"

using namespace Steinberg;
using namespace veltra::hostseq;

// The preset saved from a new instance (no program ever chosen) or after a program, loaded back over other
// values: with a block between the last edits and the load, and with the edits still queued for the next block
// when the load comes (the values the host takes from the loaded state go after them), with and without the
// host's run loop on its component handler (Linux).
TEST (HostCopyPreset, SavedPresetLoadsBackAsSaved)
{
    for (const bool withRunLoop : runLoopCases)
    for (const int programFirst : { -1, 4 })
    for (const bool blockBeforeLoad : { true, false })
    {
        SCOPED_TRACE ((programFirst < 0 ? std::string ("new instance") : "program " + std::to_string (programFirst))
                      + (blockBeforeLoad ? ", a block before the load" : ", the edits still queued at the load")
                      + (withRunLoop ? ", with the host's run loop" : ""));
        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error, withRunLoop)) << error;
        HostCopy host (instance);
        host.run();
        if (programFirst >= 0)
        {
            host.selectProgram (programFirst);
            host.run();
        }

        host.setReal ("m_vol", -6.0f);
        host.setReal ("flt_cut", 800.0f);
        host.run();
        const auto saved = host.values;
        EXPECT_EQ (host.values.size(), veltra::getParamSpecs().size() + 1) << "the table's parameters and the bypass";
        EXPECT_EQ (countDifferences (instance.pluginValues(), saved, "the plug-in's value at the save"), 0);
        const auto preset = host.savePreset();

        host.setReal ("m_vol", -12.0f);
        host.setReal ("sat_drive", 0.9f);
        host.setReal ("dly_note", 3.0f);
        if (blockBeforeLoad)
            host.run();
        ASSERT_NE (host.values, saved) << "the host shows the preset already, so loading it proves nothing";

        host.loadPreset (preset);
        EXPECT_EQ (host.editsHeardSinceLastBlock(), 0u) << "no program's edits were waiting, so the load tells none";
        EXPECT_EQ (countDifferences (host.values, saved, "the host's copy when the load returns"), 0);
        host.run();
        EXPECT_EQ (countDifferences (host.values, saved, "the host's copy"), 0);
        EXPECT_EQ (countDifferences (instance.pluginValues(), saved, "the plug-in's value"), 0);
        EXPECT_EQ (countDifferences (instance.hostValues(), saved, "the controller's value"), 0);
    }
}
