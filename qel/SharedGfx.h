#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace qel
{
// Process-wide holder of the embedded Poppins faces and the maker's logo; lives until JUCE's shutdown deletion.
class SharedGfx : public juce::DeletedAtShutdown
{
public:
    SharedGfx();
    ~SharedGfx() override;

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr medium;
    juce::Typeface::Ptr bold;
    juce::Image logo;   // empty until the content's first paint fills it

    JUCE_DECLARE_SINGLETON (SharedGfx, false)
    JUCE_DECLARE_NON_COPYABLE (SharedGfx)
};

// A new reference to Poppins Medium.
juce::Typeface::Ptr mediumTypeface();

// Poppins at the given height: weight 1 Medium, 2 or more Bold, anything else Regular.
juce::Font font (float height, int weight);

// The accent pair (highlight colour, gradient end); the editor overwrites it when it applies a theme.
std::array<juce::Colour, 2>& accent();

// Set by the editor from the current theme; chooses the light palette and the light-mode values.
extern std::atomic<bool> isLightTheme;

struct Palette
{
    juce::Colour colours[13];

    juce::Colour operator[] (int index) const noexcept { return colours[index]; }
};

// The light palette in a light theme, else the dark one.
const Palette& palette();

// Draws one line of letter-spaced text in the context's current colour, centred vertically on the
// area's middle; only the horizontal flags (centred, right) are looked at. Returns the tracked width.
float drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   const juce::Font& font, float tracking, int justificationFlags);

} // namespace qel
