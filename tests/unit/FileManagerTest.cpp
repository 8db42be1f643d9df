// Opening a folder in the file manager, with a stand-in for xdg-open that notes what it was given.
#include "ui/FileManager.h"

#include <gtest/gtest.h>

#if JUCE_LINUX

 #include <cstdlib>
 #include <unistd.h>

namespace
{
// The processes whose parent is this one, running or ended and not yet reaped, from /proc.
juce::String childProcesses()
{
    juce::StringArray children;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const int pid = entry.getFileName().getIntValue();
        if (pid <= 0)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets, so read after its last ')'.
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() > 2 && fields[1].getIntValue() == (int) getpid())
            children.add (juce::String (pid));
    }
    return children.joinIntoString (" ");
}

// PATH with a folder of our own in front, for as long as this lives.
struct PathInFront
{
    juce::String saved = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    explicit PathInFront (const juce::File& folder)
    {
        setenv ("PATH", (folder.getFullPathName() + ":" + saved).toRawUTF8(), 1);
    }

    ~PathInFront() { setenv ("PATH", saved.toRawUTF8(), 1); }
};
} // namespace

// The file manager (here a script that writes down its argument) gets the folder's path as it is, quotes,
// $ and all, and once the call returns no process of ours is left behind, running or ended: JUCE's own
// call leaves a defunct child for as long as the program runs.
TEST (FileManager, OpensTheFolderAndLeavesNoChildBehind)
{
    const auto root = juce::File::createTempFile ("file-manager");
    const auto bin = root.getChildFile ("bin");
    const auto said = root.getChildFile ("opened.txt");
    const auto folder = root.getChildFile ("it's \"my\" $(touch hacked) `presets`");
    ASSERT_TRUE (bin.createDirectory() && folder.createDirectory());

    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + said.getFullPathName() + ".part'\n"
                                         "mv '" + said.getFullPathName() + ".part' '" + said.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    {
        const PathInFront path (bin);
        const auto before = childProcesses();
        EXPECT_TRUE (veltra::ui::showInFileManager (folder));
        EXPECT_EQ (childProcesses(), before);
    }

    // The stand-in runs on its own: wait for what it wrote (only a stall of the whole machine is this slow).
    for (int waited = 0; waited < 30000 && ! said.existsAsFile(); waited += 10)
        juce::Thread::sleep (10);
    EXPECT_EQ (said.loadFileAsString(), folder.getFullPathName());
    const auto hacked = juce::File::getCurrentWorkingDirectory().getChildFile ("hacked");
    EXPECT_FALSE (hacked.exists());
    hacked.deleteFile();
    root.deleteRecursively();
}

#endif
