#pragma once

// A test program's user folders under a fresh HOME of its own, removed when the program ends, so that no test
// ever touches the real user's documents. On Windows the shell names the documents folder (under Wine, the
// prefix's), so nothing is changed there.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace veltra::test
{
struct TemporaryHome
{
   #if ! JUCE_WINDOWS
    // `name` becomes the start of the folder's name in /tmp.
    explicit TemporaryHome (const char* name)
    {
        std::string path = std::string ("/tmp/") + name + "-XXXXXX";
        if (const char* home = mkdtemp (path.data()))
        {
            folder = juce::File (home);
            setenv ("HOME", home, 1);
            setenv ("XDG_DOCUMENTS_DIR", (std::string (home) + "/Documents").c_str(), 1);
        }
    }

    ~TemporaryHome()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    juce::File folder;
   #else
    explicit TemporaryHome (const char*) {}
   #endif
};
} // namespace veltra::test
