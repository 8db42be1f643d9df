#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
   #if ! JUCE_WINDOWS   // on Windows the shell names the documents folder: the Wine prefix the test runs in
    // No test may touch the real user's documents: every user folder lives under a fresh HOME.
    char homeTemplate[] = "/tmp/veltra-test-home-XXXXXX";
    if (const char* home = mkdtemp (homeTemplate))
    {
        setenv ("HOME", home, 1);
        setenv ("XDG_DOCUMENTS_DIR", (juce::String (home) + "/Documents").toRawUTF8(), 1);
    }
   #endif

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
   #if ! JUCE_WINDOWS
    juce::File (homeTemplate).deleteRecursively();
   #endif
    return result;
}
