#include "InputChecks.h"

#include <cmath>

namespace veltra
{
namespace
{
// Every element needs one '<', so this also bounds the nesting depth (a preset file has 144).
constexpr int maxTagMarks = 512;
} // namespace

bool isParsableXmlText (const juce::String& text)
{
    int marks = 0;
    for (auto* c = text.toRawUTF8(); *c != 0; ++c)
        if (*c == '<' && ++marks > maxTagMarks)
            return false;
    return true;
}

bool toLegalValue (const juce::RangedAudioParameter& param, double stored, float& legal)
{
    if (! std::isfinite (stored))
        return false;
    const auto& range = param.getNormalisableRange();
    // Clamped while still a double: a huge finite number would turn into an infinite float.
    const double clamped = juce::jlimit ((double) range.start, (double) range.end, stored);
    legal = range.snapToLegalValue ((float) clamped);
    return std::isfinite (legal);
}

float defaultRealValue (const juce::RangedAudioParameter& param)
{
    const auto& range = param.getNormalisableRange();
    return range.snapToLegalValue (param.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param.getDefaultValue())));
}

} // namespace veltra
