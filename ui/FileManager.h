#pragma once

#include <juce_core/juce_core.h>

namespace veltra::ui
{
// Shows a folder in the system's file manager without waiting for it; true when that was started.
// It leaves no process of ours behind: on Linux the file manager may run on after the call, and a child
// that nobody waits for would stay in the process table, as a zombie, for as long as the program runs.
bool showInFileManager (const juce::File& folder);

} // namespace veltra::ui
