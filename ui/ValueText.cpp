#include "ValueText.h"

#include "Gfx.h"
#include "../dsp/DspRoutines.h"
#include "../processor/MasterSection.h"
#include "../processor/ParamTable.h"
#include "../processor/VeltraProcessor.h"

#include <cmath>

namespace veltra::ui
{
const char* const rateNoteNames[10] = {
    "2 compases", "1 compás", "1/2", "1/4", "1/4 T", "1/8", "1/8 T", "1/16", "1/16 T", "1/32"
};

namespace
{
// Nearest integer, halves to even.
juce::String integer (float x)
{
    return juce::String (juce::roundToInt (x));
}

juce::String fixed (double x, int decimals)
{
    return juce::String (x, decimals);
}

// At most six significant digits, no trailing zeros.
juce::String general (double x)
{
    return juce::String (x);
}

// Rounded to one decimal, halves away from zero; a result of zero is plain 0 so it never prints as "-0.0".
float roundToTenth (float tenths)
{
    const float b = std::round (tenths) / 10.0f;
    return b == 0.0f ? 0.0f : b;
}

juce::String signedTenth (float b)
{
    return (b > 0.0f ? "+" : "") + fixed (b, 1);
}

juce::String panText (float v)
{
    const int n = juce::roundToInt (v * 100.0f);
    if (n == 0)
        return "Centro";
    return n < 0 ? "Izq " + juce::String (-n) : "Der " + juce::String (n);
}

juce::String warmthText (float v)
{
    if (v < 0.15f) return "Limpio";
    if (v < 0.5f)  return fromUtf8 ("Cálido");
    if (v < 0.8f)  return "Caliente";
    return "Saturado";
}

juce::String speedText (float v)
{
    if (v < 0.33f) return fromUtf8 ("Rápida");
    if (v < 0.66f) return "Media";
    return "Lenta";
}

juce::String lfoRateText (VeltraProcessor& processor, const ParamSpec& spec, float v)
{
    const juce::String id (spec.id);
    const int underscore = id.indexOfChar ('_');
    const auto syncId = (underscore >= 0 ? id.substring (0, underscore) : id) + "_sync";

    if (processor.apvts.getRawParameterValue (syncId) != nullptr && processor.getParam (syncId) > 0.5f)
        return fromUtf8 (rateNoteNames[juce::jlimit (0, 9, juce::roundToInt (v * 9.0f))]);

    return formatHz ((float) (0.05 * std::pow (400.0, (double) v)));
}
} // namespace

juce::String formatHz (float hz)
{
    if (hz < 100.0f)
        return fixed (hz, hz < 10.0f ? 2 : 1) + " Hz";
    if (hz < 1000.0f)
        return integer (hz) + " Hz";
    return fixed (hz / 1000.0f, 1) + " kHz";
}

juce::String formatMs (float ms)
{
    if (ms < 1000.0f)
        return integer (ms) + " ms";
    return fixed (ms / 1000.0f, 2) + " s";
}

juce::String formatSignedPercent (float v)
{
    const int n = juce::roundToInt (v * 100.0f);
    if (n == 0)
        return "0%";
    return (n > 0 ? "+" : "") + juce::String (n) + "%";
}

float currentDelayMs (VeltraProcessor& processor)
{
    if (processor.getParam ("dly_sync") > 0.5f)
    {
        const double beats = dsp::noteLengthBeats (juce::roundToInt (processor.getParam ("dly_note")));
        return (float) (beats * 60000.0 / juce::jmax (processor.hostBpm.load(), 30.0));
    }
    return processor.getParam ("dly_ms");
}

juce::Colour mixColour (juce::Colour a, juce::Colour b, float t)
{
    return a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, t));
}

juce::String formatParamValue (VeltraProcessor& processor, const ParamSpec& spec, float v)
{
    switch (spec.format)
    {
        case Percent:
            return integer (v * 100.0f) + "%";

        case SignedPercent:
            return formatSignedPercent (v);

        case Decibels:
            return signedTenth (roundToTenth (v * 10.0f)) + " dB";

        case Hertz:
            return formatHz (v);

        case LowCutHertz:
            return v <= 20.5f ? juce::String ("sin corte") : formatHz (v);

        case HighCutHertz:
            return v >= 19900.0f ? juce::String ("sin corte") : formatHz (v);

        case Milliseconds:
            return formatMs (juce::String (spec.id) == "dly_ms" ? currentDelayMs (processor) : v);

        case Seconds:
            return (v < 10.0f ? fixed (v, 1) : general (v)) + " s";

        case Pan:
            return panText (v);

        case Degrees:
            return integer (v * 180.0f) + fromUtf8 ("°");

        case LfoRate:
            return lfoRateText (processor, spec, v);

        case DelayRatio:
            return formatMs (currentDelayMs (processor) * v);

        case Warmth:
            return warmthText (v);

        case Bits:
            return v >= 15.9f ? juce::String ("sin efecto") : integer (v) + " bits";

        case Downsample:
            return v <= 0.01f ? juce::String ("sin efecto")
                              : fixed (48.0f / (1.0f + std::floor (23.0f * v * v)), 1) + " kHz";

        case SmoothMs:
            return fixed (v * v * 40.0f + 0.4f, 1) + " ms";

        case SpeedWords:
            return speedText (v);

        case EnvSpeedMs:
            return formatMs (v * 600.0f + 30.0f);

        case MasterLowCut:
            return v <= masterCutThreshold ? juce::String ("sin corte") : formatHz (masterLowCutHz (v));

        case MasterHighCut:
            return v <= masterCutThreshold ? juce::String ("sin corte") : formatHz (masterHighCutHz (v));

        case Tilt:
            return signedTenth (roundToTenth (v * 60.0f));

        case Plain:
        default:
            return fixed (v, 2);
    }
}

} // namespace veltra::ui
