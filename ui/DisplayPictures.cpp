// The ten module pictures of the display view, drawn from the live parameters.
#include "DisplayView.h"

#include "Drawing.h"
#include "Gfx.h"
#include "ValueText.h"
#include "../dsp/DspRoutines.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
// Text colours for the pictures; textWarm also fills the marker at time zero in drawDelay and
// drawReverb.
const juce::Colour textWarm (0xFFF2ECE1);
const juce::Colour textGold (0xFFE2C48F);
const juce::Colour textDim (0xFF7C8193);

// Alpha byte of a × 255 rounded: 0 at or below 0, 255 at or above 1.
juce::Colour withAlpha (juce::Colour c, float a)
{
    // Clamping before the cast keeps any alpha outside 0..1 from wrapping around the 8-bit range;
    // 0.5 × 255 = 127.5 rounds to 128.
    const auto byte = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f));
    return c.withAlpha ((juce::uint8) byte);
}

// Sampling loops pass their counter here, so sample 0 opens a new subpath and every later sample
// extends it into one polyline.
void addPoint (juce::Path& path, int i, float x, float y)
{
    if (i == 0)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}

// The frequency axis of the response pictures: 20 Hz at the left edge (t = 0) to 20 kHz at the right, logarithmic.
float axisHz (float t)
{
    // The width spans three decades, one per third: t = 1/3 gives 200 Hz, t = 0.5 gives 20 × √1000
    // ≈ 632 Hz and t = 1 gives 20 kHz.
    return 20.0f * std::pow (1000.0f, t);
}

// Draws text in the shared qel font; height sets the size and weight is passed through as the
// font's weight index, 0 or 1 in every call here.
void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height, int weight,
            juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft)
{
    drawText (g, text, area, qel::font (height, weight), colour, justification);
}
} // namespace

// Transfer curve of the saturator: the input sweeps −1..1 across the width, is multiplied by the
// drive gain and shaped by dsp::saturateCurve with the chosen type and bias, and the output is
// drawn up from the centre line.
void DisplayView::drawSaturate (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    const float cy = P.getCentreY();

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine (P.getX(), P.getBottom(), P.getRight(), P.getY(), 1.0f);
    // The centre line's y is truncated to a whole pixel so the one-pixel line falls on a single
    // row; the diagonal beside it is a fixed reference that does not follow the curve's scaling.
    g.drawLine (P.getX(), (float) (int) cy, P.getRight(), (float) (int) cy, 1.0f);

    // sat_drive is a 0..1 fraction mapped to 0..26 dB and converted as 10^(dB/20): drive 0.5 gives
    // 13 dB, a gain of about 4.47, and with sat_auto on the output is scaled by 4.47^−0.62 ≈ 0.40.
    const float gain = std::pow (10.0f, paramValue ("sat_drive") * 26.0f * 0.05f);
    const float compensation = paramValue ("sat_auto") > 0.5f ? std::pow (gain, -0.62f) : 1.0f;
    // sat_out is taken as decibels and converted the same way, so 0 leaves the level unchanged.
    const float out = std::pow (10.0f, paramValue ("sat_out") * 0.05f);
    const int type = (int) rounded ("sat_type");
    const float bias = paramValue ("sat_bias");

    juce::Path curve;
    // 201 samples from u = −1 to +1; the output is clamped to ±1.2 before scaling by 0.42 of the
    // height, so even a hard-driven curve reaches only about half the plot height from the centre.
    for (int m = 0; m <= 200; ++m)
    {
        const float u = 2.0f * (float) m / 200.0f - 1.0f;
        const float y = dsp::saturateCurve (u * gain, type, bias) * compensation * out;
        addPoint (curve, m, P.getX() + (float) m * P.getWidth() / 200.0f,
                  cy - juce::jlimit (-1.2f, 1.2f, y) * P.getHeight() * 0.42f);
    }
    strokeWithGlow (g, curve, c, 2.2f);
}

// Draws one sine per chorus voice, orb_voices plus two, each spanning two cycles across the width,
// offset from the next by 1/voices of a cycle and scrolling with orb_rate × time; orb_depth scales
// the swing up to 0.4 of the height.
void DisplayView::drawOrbit (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    const float cy = P.getCentreY();
    const int voices = (int) rounded ("orb_voices") + 2;
    const float rate = paramValue ("orb_rate");
    const float depth = paramValue ("orb_depth");

    for (int v = 0; v < voices; ++v)
    {
        juce::Path wave;
        for (int i = 0; i <= 160; ++i)
        {
            const double t = i / 160.0;
            const double phase = 2.0 * t + rate * time + (double) v / voices;
            addPoint (wave, i, P.getX() + (float) t * P.getWidth(),
                      cy - (float) std::sin (juce::MathConstants<double>::twoPi * phase) * depth * P.getHeight() * 0.4f);
        }
        // Later voices fade by 18 % of the colour's alpha each, clamped at zero: with an opaque
        // colour voice 3 gets (1 − 0.54) × 255 ≈ 117 and voice 6 onward is invisible.
        const int alpha = juce::jlimit (0, 255, (int) std::nearbyint ((1.0f - 0.18f * (float) v) * (float) c.getAlpha()));
        strokeWithGlow (g, wave, c.withAlpha ((juce::uint8) alpha), 1.8f);
    }
}

void DisplayView::drawWarp (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    // One modulation value s swings −1..1 at wrp_rate; l is the same swing mapped to 0..1 for the
    // flanger delay, while the phaser corner moves by up to ±2.5 × depth octaves.
    const float s = (float) std::sin (juce::MathConstants<double>::twoPi * paramValue ("wrp_rate") * time);
    const float l = s * 0.5f + 0.5f;
    const bool flanger = paramValue ("wrp_mode") > 0.5f;
    const float centre = paramValue ("wrp_center");
    const float depth = paramValue ("wrp_depth");
    // Phaser stage count is 4, 8, 12 and so on from the rounded wrp_stages index, matching the
    // header's stage text.
    const float stages = (float) (4 * (int) rounded ("wrp_stages") + 4);
    // With centre 0.5 and depth 0 the flanger delay is 1.25 ms, putting the first comb notch at
    // 0.5 / 1.25 ms = 400 Hz; with centre 0 and depth 0 the phaser corner fc is 180 Hz, and centre
    // 1 raises it twelvefold to 2160 Hz.
    const float delayMs = 2.0f * centre + 0.25f + 4.5f * depth * l;
    const float fc = std::pow (12.0f, centre) * 180.0f * std::pow (2.0f, 2.5f * depth * s);

    juce::Path response;
    for (int i = 0; i <= 240; ++i)
    {
        const float t = (float) i / 240.0f;
        const float f = axisHz (t);
        // The flanger draws |cos(π f delay)|, a comb with notches at odd multiples of 1 / (2 ×
        // delay); the phaser draws |cos| of the summed stage phase, each stage adding atan(f /
        // fc).
        const float angle = flanger ? juce::MathConstants<float>::pi * f * delayMs * 0.001f : -stages * std::atan (f / fc);
        addPoint (response, i, P.getX() + t * P.getWidth(),
                  P.getBottom() - std::abs (std::cos (angle)) * P.getHeight() * 0.9f);
    }
    strokeWithGlow (g, response, c, 2.0f);
}

// Echo picture on a time axis of 9 × the longer of the two delay times: each tap is a bar whose
// height shrinks by F per repeat, with a dashed curve tracing the same decay between taps.
void DisplayView::drawDelay (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    const float cy = P.getCentreY();
    const float E = currentDelayMs (processor);
    const float R = paramValue ("dly_ratio") * E;
    // Freeze draws every tap at full height by treating feedback as 1; the feedback label below
    // still reads dly_fb.
    const float F = paramValue ("dly_freeze") > 0.5f ? 1.0f : paramValue ("dly_fb");
    const int mode = (int) rounded ("dly_mode");
    const bool pingPong = mode == 2;

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine (P.getX(), cy, P.getRight(), cy, 1.0f);
    label (g, "Izq", { 12.0f, cy - P.getHeight() * 0.42f, 30.0f, 12.0f }, 10.0f, 0, textDim);
    label (g, "Der", { 12.0f, cy + P.getHeight() * 0.36f, 30.0f, 12.0f }, 10.0f, 0, textDim);

    const float x0 = P.getX() + 36.0f;
    const float b = P.getHeight() * 0.46f;
    // With R equal to E the axis spans 9E; span ends 10 px short of the plot edge, so tap 9 sits
    // at that end and tap 10 breaks the loop whenever span is wider than 90 px.
    const float S = juce::jmax (R, E) * 9.0f;
    const float span = P.getWidth() - 46.0f;

    g.setColour (textWarm);
    g.fillRect (x0 - 2.0f, cy - b, 4.0f, 2.0f * b);

    for (int j = 1; j <= 11; ++j)
    {
        const int half = j / 2;
        // Ping-pong alternates sides: odd taps at half × R + (half + 1) × E, even taps at half ×
        // (R + E), so taps 1 to 4 fall at E, R + E, R + 2E and 2R + 2E; odd taps are drawn above
        // the centre line, even ones below.
        const float T = ! pingPong ? (float) j * E
                                   : ((j % 2) != 0 ? (float) half * R + (float) (half + 1) * E
                                                   : (float) half * (R + E));
        const float x = span * T / S + x0;
        if (x > P.getRight())
            break;

        const float a = std::pow (F, (float) j) * b;
        const bool above = ! pingPong || (j % 2) != 0;
        const juce::Rectangle<float> bar (x - 2.5f, above ? cy - a : cy, 5.0f, a);

        drawGlow (g, bar, 2.0f, c, 0.8f, 4.0f);
        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.25f), x, cy, c, x, above ? cy - a : cy + a, false));
        g.fillRoundedRectangle (bar, 2.0f);

        // Outside ping-pong each tap is mirrored below the line too; in mode 1 the lower half is
        // 90 % as tall.
        if (! pingPong)
            g.fillRoundedRectangle ({ x - 2.5f, cy, 5.0f, mode == 1 ? a * 0.9f : a }, 2.0f);
    }

    // span divides the exponent below, so the decay curve is drawn only when span is positive.
    if (span > 0.0f)
    {
        juce::Path decay;
        int i = 0;
        for (float x = x0; x < P.getRight(); x += 3.0f, ++i)
        {
            // The exponent counts elapsed echoes, time over E with E floored at 1 ms, so for E of
            // at least 1 ms the curve passes through the top of each non-ping-pong bar: at tap j
            // it reaches F^j × b.
            const float exponent = (x - x0) / span * S / juce::jmax (E, 1.0f);
            addPoint (decay, i, x, cy - std::pow (juce::jmax (F, 0.0001f), exponent) * b);
        }

        juce::Path dashed;
        const float dashes[] = { 5.0f, 6.0f };
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, decay, dashes, 2);
        g.setColour (textGold.withAlpha ((juce::uint8) 140));
        g.fillPath (dashed);
    }

    label (g, "Feedback " + juce::String ((int) std::nearbyint (paramValue ("dly_fb") * 100.0f)) + "%",
           { P.getRight() - 120.0f, cy - b * 0.75f, 120.0f, 14.0f }, 9.5f, 1, textGold,
           juce::Justification::centredRight);

    // Four caption slots along the bottom edge, placed by component height rather than by the
    // plot.
    for (int k = 0; k < 4; ++k)
        label (g, "Tiempo " + juce::String (k + 1),
               { (float) k * P.getWidth() * 0.25f + P.getX() + 4.0f, (float) getHeight() - 20.0f, 80.0f, 12.0f },
               9.0f, 0, textDim);
}

void DisplayView::drawReverb (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    // Reverb tail drawn as 2-px bars every 3 px after the pre-delay; S is the axis length in
    // seconds, 1.3 × decay plus pre-delay but never under 1.5 s, so decay 2 s with no pre-delay
    // gives a 2.6 s axis.
    const float D = paramValue ("rev_decay");
    const float B = paramValue ("rev_pre") * 0.001f;
    const float S = juce::jmax (1.3f * D + B, 1.5f);

    g.setColour (textWarm);
    g.fillRect (P.getX(), P.getY(), 3.0f, P.getHeight());

    // A fixed seed gives the same bar heights on every paint, so the picture changes only when the
    // parameters do.
    juce::Random random (3);
    for (float x = P.getX() + B / S * P.getWidth(); x < P.getRight(); x += 3.0f)
    {
        const float t = (x - P.getX()) / P.getWidth() * S - B;
        // The envelope falls 60 dB, 10^−3 in amplitude, by t = decay, with decay floored at 0.2 s;
        // the onset factor ramps from 0.3 to full height over the first 60 ms.
        const float env = std::pow (10.0f, -3.0f * t / juce::jmax (D, 0.2f));
        const float r = random.nextFloat();
        const float onset = t < 0.06f ? 0.7f * t / 0.06f + 0.3f : 1.0f;
        const float height = env * P.getHeight() * (r * 0.45f + 0.55f) * onset;
        // Bars fade with the envelope as well, from 0.85 alpha at the start toward 0.25.
        g.setColour (withAlpha (c, env * 0.6f + 0.25f));
        g.fillRect (x, P.getBottom() - height, 2.0f, height);
    }

    label (g, "Pre-delay " + formatMs (paramValue ("rev_pre")), { P.getX() + 6.0f, P.getY(), 140.0f, 12.0f }, 9.5f, 1,
           textGold);
}

void DisplayView::drawNova (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    // Five rows of grains from the bottom up: row k has 26 − 3k grains (26 down to 14) and alpha
    // p^k × 0.7 + 0.25, so feedback decides how fast higher rows fade; p is floored at 0.05.
    const float p = juce::jmax (paramValue ("nov_fb"), 0.05f);
    const float rand = paramValue ("nov_rand");
    const float grain = paramValue ("nov_grain");
    // A fixed seed keeps each grain's start offset, jitter and size from paint to paint, so only
    // time moves it.
    juce::Random random (5);

    for (int k = 0; k < 5; ++k)
    {
        const float yk = P.getBottom() - (0.2f * (float) k + 0.12f) * P.getHeight();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
        g.drawLine (P.getX(), yk, P.getRight(), yk, 1.0f);

        const auto colour = withAlpha (c, std::pow (p, (float) k) * 0.7f + 0.25f);
        for (int n = 0; n < 26 - 3 * k; ++n)
        {
            // The three draws per grain must stay in this order and count, or every later grain
            // takes different values.
            const float r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat();
            // A plot without width has nowhere for the grains to travel.
            const float travel = P.getWidth() > 0.0f
                                     ? (float) std::fmod (time * 30.0 * (1.0 + 0.3 * k) + r1 * P.getWidth(),
                                                          (double) P.getWidth())
                                     : 0.0f;
            // Grains move right at 30 px per second on row 0, 30 % faster per row above, and wrap
            // at the right edge.
            const float x = P.getX() + travel;
            // Vertical scatter is up to ±7 × nov_rand px; radius q is 2 px plus up to 3 × grain /
            // 120 px.
            const float y = yk + (r2 - 0.5f) * 14.0f * rand;
            const float q = grain / 120.0f * 3.0f * r3 + 2.0f;
            g.setColour (colour);
            g.fillEllipse (x - q, y - q, 2.0f * q, 2.0f * q);
        }
    }
}

// Second-order response over u = f / cutoff on the shared log axis: the numerator n picks low-pass
// (1), high-pass (u²), band-pass (u / Q) or notch (|1 − u²|) over the common denominator √((u /
// Q)² + (1 − u²)²).
void DisplayView::drawFilterCurve (juce::Graphics& g, juce::Rectangle<float> P, float cutoff, juce::Colour colour,
                                   float thickness, bool filled)
{
    const float cy = P.getCentreY();
    const bool steep = paramValue ("flt_slope") > 0.5f;
    // Q grows from 0.5 with flt_res^1.6, reaching 16.5 at flt_res 1, or 9.5 in steep mode; at zero
    // resonance the low-pass is 0.5 at the cutoff, about −6 dB.
    const float Q = std::pow (paramValue ("flt_res"), 1.6f) * (steep ? 9.0f : 16.0f) + 0.5f;
    const int type = (int) rounded ("flt_type");

    juce::Path curve;
    for (int i = 0; i <= 240; ++i)
    {
        const float t = (float) i / 240.0f;
        const float f = axisHz (t);
        const float u = f / cutoff;
        const float u2 = u * u;
        float n = 1.0f;
        switch (type)
        {
            case 1:  n = u2; break;
            case 2:  n = u / Q; break;
            case 3:  n = std::abs (1.0f - u2); break;
            default: n = 1.0f; break;
        }

        float magnitude = n / std::sqrt ((u / Q) * (u / Q) + (1.0f - u2) * (1.0f - u2));
        // Steep low- and high-pass multiply in a further two-pole section, 1/√(u⁴ + 1) or u²/√(u⁴
        // + 1); band-pass and notch are left unchanged.
        if (steep && type == 0)
            magnitude *= 1.0f / std::sqrt (u2 * u2 + 1.0f);
        else if (steep && type == 1)
            magnitude *= u2 / std::sqrt (u2 * u2 + 1.0f);

        // Magnitude is floored at 1e−5 so a notch's exact zero never reaches log10, then clamped
        // to −36..+18 dB; 0 dB sits on the centre line and −36 dB at 0.62 of the height below it.
        const float level = juce::jlimit (-36.0f, 18.0f, 20.0f * std::log10 (juce::jmax (magnitude, 0.00001f)));
        addPoint (curve, i, P.getX() + t * P.getWidth(), cy - level / 36.0f * P.getHeight() * 0.62f);
    }

    if (filled)
    {
        // The fill copies the curve and closes it along the plot's bottom edge.
        auto area = curve;
        area.lineTo (P.getRight(), P.getBottom());
        area.lineTo (P.getX(), P.getBottom());
        area.closeSubPath();
        g.setColour (colour.withAlpha ((juce::uint8) 20));
        g.fillPath (area);
    }

    strokeWithGlow (g, curve, colour, thickness);
}

void DisplayView::drawFilter (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    // Ghost curves mark the modulation range, flt_depth × 3.5 octaves either side: depth 1 around
    // 1 kHz gives about 88 Hz and 11.3 kHz; below 0.05 octaves they are skipped, and the main
    // curve is drawn last so it lies on top.
    const float cutoff = paramValue ("flt_cut");
    const float octaves = paramValue ("flt_depth") * 3.5f;

    if (octaves > 0.05f)
    {
        drawFilterCurve (g, P, cutoff * std::pow (2.0f, -octaves), c.withAlpha (0.25f), 1.0f, false);
        drawFilterCurve (g, P, cutoff * std::pow (2.0f, octaves), c.withAlpha (0.25f), 1.0f, false);
    }
    drawFilterCurve (g, P, cutoff, c, 2.2f, true);
}

void DisplayView::drawMotion (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    const int shape = (int) rounded ("mot_shape");

    // Step mode draws 16 cells in component coordinates, not the plot, using the same 40-px left
    // edge and (width − 80) / 16 pitch that editStep hit-tests against.
    if (shape == 4)
    {
        const float pitch = juce::jmax ((float) getWidth() - 80.0f, 0.0f) * 0.0625f;
        const int current = processor.motionStep.load();

        for (int m = 0; m < 16; ++m)
        {
            // Cells are inset 3 px on each side of their pitch and sit at y 46..142, inside
            // editStep's 36..152 band.
            const juce::Rectangle<float> cell (40.0f + 3.0f + (float) m * pitch, 46.0f, juce::jmax (pitch - 6.0f, 0.0f),
                                               96.0f);
            const bool isCurrent = m == current;

            if (paramValue ("mot_s" + juce::String (m)) > 0.5f)
            {
                drawGlow (g, cell, 5.0f, c, isCurrent ? 1.0f : 0.5f, 5.0f);
                g.setColour (c.withAlpha (isCurrent ? 1.0f : 0.8f));
            }
            else
            {
                // Unlit steps are faintly shaded, every fourth slightly brighter, lining up with
                // the group numbers 1 to 4 drawn below.
                g.setColour (juce::Colours::white.withAlpha (m % 4 == 0 ? 0.09f : 0.05f));
            }
            g.fillRoundedRectangle (cell, 5.0f);

            if (isCurrent)
            {
                g.setColour (juce::Colours::white.withAlpha (0.8f));
                g.drawRoundedRectangle (cell, 5.0f, 1.2f);
            }
        }

        for (int k = 0; k < 4; ++k)
            label (g, juce::String (k + 1), { pitch * 4.0f * (float) k + 44.0f, 150.0f, 30.0f, 12.0f }, 9.0f, 0, textDim);
        return;
    }

    // Other shapes: 301 samples of dsp::lfoShape whose phase advances 4 across the width and 0.5
    // per second; v is the shape value halved and offset by 0.5, and depth pulls the line down
    // from 0.9 of the height, so depth 0 stays flat there and depth 0.5 with v = 0 lands at half
    // of it.
    const float depth = paramValue ("mot_depth");
    juce::Path wave;
    for (int i = 0; i <= 300; ++i)
    {
        const double t = i / 300.0;
        const float v = dsp::lfoShape (time * 0.5 + 4.0 * t, shape) * 0.5f + 0.5f;
        addPoint (wave, i, P.getX() + (float) t * P.getWidth(),
                  P.getBottom() - (1.0f - depth * (1.0f - v)) * P.getHeight() * 0.9f);
    }
    strokeWithGlow (g, wave, c, 2.0f);
}

void DisplayView::drawFocus (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    // Plain hit envelope in grey beside the same envelope reshaped by the attack and sustain
    // settings: a linear rise over s = 0..0.02, then decay as e^(−5 (s − 0.02)) out to s = 1.2.
    const float attack = paramValue ("foc_att");
    const float sustain = paramValue ("foc_sus");

    juce::Path plain, shaped;
    for (int i = 0; i <= 300; ++i)
    {
        const float t = (float) i / 300.0f;
        const float s = 1.2f * t;
        const float env = s < 0.02f ? s / 0.02f : std::exp (-5.0f * (s - 0.02f));
        // Attack scales the first 0.12 of s by up to 1 + 0.9 × attack, tapering to no change at
        // 0.12; sustain ramps in from s = 0.1 over the next 0.25 to 10^(sustain / 2), so sustain 1
        // lifts the tail about 3.16× and −1 lowers it to about 0.32×; the result is clamped to
        // 0..1.6.
        const float attackFactor = s < 0.12f ? 1.0f + attack * 0.9f * (1.0f - s / 0.12f) : 1.0f;
        const float sustainFactor = s > 0.1f ? std::pow (10.0f, sustain * 0.5f * juce::jmin ((s - 0.1f) * 4.0f, 1.0f))
                                             : 1.0f;
        const float shapedEnv = juce::jlimit (0.0f, 1.6f, env * attackFactor * sustainFactor);
        const float x = P.getX() + t * P.getWidth();
        addPoint (plain, i, x, P.getBottom() - env * P.getHeight() * 0.58f);
        addPoint (shaped, i, x, P.getBottom() - shapedEnv * P.getHeight() * 0.58f);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 64));
    g.strokePath (plain, juce::PathStrokeType (1.2f));
    strokeWithGlow (g, shaped, c, 2.2f);

    label (g, "Original", { P.getRight() - 160.0f, P.getY(), 70.0f, 12.0f }, 9.5f, 0, juce::Colour (0xFF9A9EAB),
           juce::Justification::centredRight);
    label (g, "Con Focus", { P.getRight() - 80.0f, P.getY(), 80.0f, 12.0f }, 9.5f, 1, c,
           juce::Justification::centredRight);
}

void DisplayView::drawNoise (juce::Graphics& g, juce::Rectangle<float> P, juce::Colour c)
{
    const float cy = P.getCentreY();
    const float bits = paramValue ("noi_bits");
    // q = 2^(bits − 1) / 16 levels per unit: 8 bits give q = 8 and steps of 1/8, 15.9 bits or more
    // skip quantising, and at 4 bits q = 0.5 so the ±0.55 sine rounds to zero everywhere.
    const float q = bits < 15.9f ? std::pow (2.0f, bits - 1.0f) * 0.0625f : 0.0f;
    const float wow = paramValue ("noi_wow");
    const float hiss = paramValue ("noi_hiss");
    const float vinyl = paramValue ("noi_vinyl");
    juce::Random random (9);

    juce::Path wave;
    for (int i = 0; i <= 300; ++i)
    {
        const float t = (float) i / 300.0f;
        // Six cycles across the width, with wow bending the phase by up to 0.08 × wow cycles along
        // a slow sine of time.
        float v = 0.55f * std::sin (juce::MathConstants<float>::twoPi * (6.0f * t + wow * 0.08f * (float) std::sin (time * 0.9 + 3.0 * t)));
        if (q > 0.0f)
            v = std::round (v * q) / q;
        // The fixed seed keeps hiss and clicks identical from paint to paint; each click takes a
        // third draw, so a different vinyl setting shifts every later random value.
        const float r1 = random.nextFloat();
        v += (r1 - 0.5f) * hiss * 0.25f;
        const float r2 = random.nextFloat();
        // Each sample clicks with probability 0.04 × vinyl, adding an offset between −0.27 and
        // +0.63.
        if (r2 < vinyl * 0.04f)
            v += (random.nextFloat() - 0.3f) * 0.9f;   // a click
        addPoint (wave, i, P.getX() + t * P.getWidth(), cy - v * P.getHeight() * 0.42f);
    }
    strokeWithGlow (g, wave, c, 1.6f);
}

} // namespace veltra::ui
