#include "SetAside.h"

#include "OutsideFilesPlatform.h"

namespace veltra
{
namespace
{
// Enough names for years of damaged files; past them nothing is moved.
constexpr int maxNames = 100;
} // namespace

juce::File setAside (const juce::File& file, const juce::String& suffix)
{
    using platform::Renamed;
    const auto folder = file.getParentDirectory();
    for (int n = 1; n <= maxNames; ++n)
    {
        const auto name = file.getFileName() + suffix + (n == 1 ? juce::String() : "-" + juce::String (n));
        const auto target = folder.getChildFile (name);
        switch (platform::renameWithoutReplacing (file, target))
        {
            case Renamed::done:
                return target;
            case Renamed::nameTaken:
                continue;
            case Renamed::failed:
                return {};
        }
    }
    return {};
}

} // namespace veltra
