#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qel
{
constexpr int numThemes = 4;
constexpr int numThemeColours = 54;

// One colour theme; colour N of a theme is entry N of `colours` (ARGB).
struct Theme
{
    const char* key;           // the theme file's identifier
    const char* displayName;   // UTF-8, shown in the settings menu
    bool isLight;
    juce::uint32 colours[numThemeColours];

    juce::Colour colour (int index) const noexcept { return juce::Colour (colours[index]); }
};

// The four themes: "medianoche", "onix", "borgona", "perla".
extern const Theme themes[numThemes];

// Written without checks by whoever picks a theme; every reader clamps it to 0..3.
extern int currentThemeIndex;

// The theme at currentThemeIndex, clamped.
const Theme& getCurrentTheme();

// Sets currentThemeIndex from "tema.txt" in the product folder; anything but a known key keeps it.
void loadSavedTheme();

} // namespace qel
