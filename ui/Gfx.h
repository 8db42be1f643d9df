#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltra::ui
{
// Process-wide holder of the serif face (Lora Regular) and the author's logo.
class Gfx : public juce::DeletedAtShutdown
{
public:
    Gfx();
    ~Gfx() override;

    juce::Typeface::Ptr serif;
    juce::Image logo;

    JUCE_DECLARE_SINGLETON (Gfx, false)
    JUCE_DECLARE_NON_COPYABLE (Gfx)
};

// The views' name for qel::font.
juce::Font font (float height, int weight);

// Lora Regular at the given height.
juce::Font serifFont (float height);

// Width of the text's glyphs on one line, without tracking.
float textWidth (const juce::String& text, const juce::Font& font);

// One line of text in the area, in that colour and font, never shortened with an ellipsis.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               const juce::Font& font, juce::Colour colour, juce::Justification justification);

// UTF-8 text as a string; empty for a null pointer.
juce::String fromUtf8 (const char* s);

} // namespace veltra::ui
