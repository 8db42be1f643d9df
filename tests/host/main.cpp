#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
   #if ! JUCE_WINDOWS   // on Windows the shell names the documents folder: the Wine prefix the test runs in
    // The hosted plug-in must never touch the real user's documents.
    char homeTemplate[] = "/tmp/veltra-host-home-XXXXXX";
    if (const char* home = mkdtemp (homeTemplate))
    {
        setenv ("HOME", home, 1);
        setenv ("XDG_DOCUMENTS_DIR", (juce::String (home) + "/Documents").toRawUTF8(), 1);
    }
   #endif

    int result = 1;
    {
        // A message manager on this thread, as a host has; no window is ever opened.
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
   #if ! JUCE_WINDOWS
    juce::File (homeTemplate).deleteRecursively();
   #endif
    return result;
}
