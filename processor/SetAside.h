#pragma once

#include <juce_core/juce_core.h>

namespace veltra
{
// Moves whatever stands at `file` (a file, a folder, a FIFO, a link: renamed, never opened) beside it, under
// the first of its name with `suffix`, then with `suffix` and "-2", "-3"... that nothing has. Nothing already
// there is ever replaced, so what an earlier call set aside stays. The new place, or File() when nothing
// could be moved.
juce::File setAside (const juce::File& file, const juce::String& suffix);

} // namespace veltra
