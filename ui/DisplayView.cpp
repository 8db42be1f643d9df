/*
 * Shows one module's picture at a time. paint fills the rounded background and a sixteenth grid,
 * draws the title and value from headerTexts, then hands the plot rectangle to the draw routine
 * chosen by moduleIndex; any index outside the listed modules falls through to Noise. Every
 * picture reads its settings through paramValue, which looks each name up in processor.apvts.
 * changesEveryTick lets a caller skip repaints, and in Motion's step mode it updates shownStep, so
 * it should be called once per tick. Mouse presses and drags both go to editStep, which writes
 * step parameters only in that mode.
 */
#include "DisplayView.h"

#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "ValueText.h"
#include "../processor/ParamTable.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
// Motion's step editor: cells span x 40 .. w - 40 between y 36 and 152.
constexpr float stepsLeft = 40.0f;
// The hit band is taller than the cells drawMotion draws (y 46..142), so a press just above or
// below a cell still reaches it; the x range and the 16-way split must stay in step with
// drawMotion's pitch.
constexpr float stepsTop = 36.0f;
constexpr float stepsBottom = 152.0f;
// Must equal the shape value that drawMotion tests for its step grid.
constexpr int stepShape = 4;   // "Pasos"

// The note index is clamped to 0..14, then split into length (note % 5) and kind (note / 5): note
// 7 gives "1/8" plus " con puntillo".
juce::String delayNoteName (int note)
{
    static const char* const lengths[5] = { "1/2", "1/4", "1/8", "1/16", "1/32" };
    static const char* const kinds[3] = { "", " con puntillo", " tresillo" };
    note = juce::jlimit (0, 14, note);
    return juce::String (lengths[note % 5]) + kinds[note / 5];
}
} // namespace

DisplayView::DisplayView (VeltraProcessor& p)
    : processor (p)
{
}

DisplayView::~DisplayView() = default;

// An unknown parameter id makes getRawParameterValue return null, so a misspelt name draws as 0
// rather than failing.
float DisplayView::paramValue (const juce::String& name) const
{
    if (auto* v = processor.apvts.getRawParameterValue (name))
        return v->load();
    return 0.0f;
}

// std::nearbyint follows the current rounding mode, by default to nearest with ties to even, so
// 2.5 gives 2.
float DisplayView::rounded (const juce::String& name) const
{
    return std::nearbyint (paramValue (name));
}

void DisplayView::mouseDown (const juce::MouseEvent& e)
{
    editStep (e, false);
}

void DisplayView::mouseDrag (const juce::MouseEvent& e)
{
    editStep (e, true);
}

// Reports whether the next tick must repaint. The Motion branch has a side effect: it stores the
// step it saw in shownStep, so a second call within the same tick returns false.
bool DisplayView::changesEveryTick()
{
    switch (moduleIndex)
    {
        case Saturate: case Delay: case Reverb: case Filter: case Focus:
            return false;

        case Motion:
        {
            if ((int) rounded ("mot_shape") != stepShape)
                return true;
            const int step = processor.motionStep.load();
            const bool changed = step != shownStep;
            // Recording the step here is what lets the next call see no change and skip the
            // repaint.
            shownStep = step;
            return changed;
        }

        case Orbit: case Warp: case Nova:
            return true;

        default:   // Noise, also for any other index: its waveform wobbles only with some wow
            return paramValue ("noi_wow") != 0.0f;
    }
}

// Maps a press or drag to one of the 16 step parameters. A press flips that step and remembers the
// new value in paintValue; a drag writes the same value to each new step the pointer enters, so
// one gesture turns a run of steps all on or all off.
void DisplayView::editStep (const juce::MouseEvent& e, bool isDrag)
{
    if (moduleIndex != Motion || (int) rounded ("mot_shape") != stepShape)
        return;

    const float x = e.position.x, y = e.position.y;
    // With a span of zero the range test below rejects every point, which also keeps the division
    // by the step pitch from dividing by zero.
    const float span = juce::jmax ((float) getWidth() - 80.0f, 0.0f);
    if (! (x >= stepsLeft && y >= stepsTop && x < stepsLeft + span && y < stepsBottom))
        return;

    // Example: width 400 gives span 320 and a pitch of 20 px, so x = 95 is (95 − 40) / 20 = 2.75,
    // step 2.
    const int step = juce::jlimit (0, 15, (int) ((x - stepsLeft) / (span * 0.0625f)));
    const juce::String id = "mot_s" + juce::String (step);

    // A press always writes, even on the step last written; a drag writes only when it reaches a
    // step other than lastStep.
    if (! isDrag)
        paintValue = processor.getParam (id) > 0.5f ? 0.0f : 1.0f;
    else if (step == lastStep)
        return;

    lastStep = step;
    processor.setParam (id, paintValue);
    repaint();
}

// Each value text repeats the derivation its picture uses, such as voices = orb_voices + 2 and
// phaser stages = 4 × index + 4; every table index is clamped before lookup.
DisplayView::HeaderTexts DisplayView::headerTexts() const
{
    switch (moduleIndex)
    {
        case Saturate:
            return { fromUtf8 ("Curva de saturación"),
                     "Drive " + juce::String ((int) std::nearbyint (paramValue ("sat_drive") * 100.0f)) + "%" };

        case Orbit:
            return { "Voces del chorus",
                     juce::String ((int) rounded ("orb_voices") + 2) + fromUtf8 (" voces · ")
                         + formatHz (paramValue ("orb_rate")) };

        case Warp:
        {
            const bool flanger = paramValue ("wrp_mode") > 0.5f;
            return { flanger ? "Peine del flanger" : "Respuesta del phaser",
                     flanger ? juce::String ("Flanger")
                             : juce::String (4 * (int) rounded ("wrp_stages") + 4) + " etapas" };
        }

        case Delay:
        {
            const juce::String note = paramValue ("dly_sync") > 0.5f ? delayNoteName ((int) rounded ("dly_note"))
                                                                     : juce::String ("Libre");
            return { "Repeticiones", note + fromUtf8 (" · ") + formatMs (currentDelayMs (processor)) };
        }

        case Reverb:
            return { "Cola de la reverb", "Decay " + juce::String (paramValue ("rev_decay"), 1) + " s" };

        case Nova:
        {
            static const char* const intervals[5] = { "+5", "+7", "+12", "+24", "-12" };
            return { "Granos que suben",
                     juce::String (intervals[juce::jlimit (0, 4, (int) rounded ("nov_int"))]) + " semitonos" };
        }

        case Filter:
        {
            static const char* const types[4] = { "Pasa bajos", "Pasa altos", "Pasa banda", "Notch" };
            return { "Respuesta del filtro",
                     juce::String (types[juce::jlimit (0, 3, (int) rounded ("flt_type"))]) + fromUtf8 (" · ")
                         + formatHz (paramValue ("flt_cut")) };
        }

        case Motion:
        {
            // The Motion value is left empty when no spec for "mot_rate" is found.
            const auto* spec = findParamSpec ("mot_rate");
            return { (int) rounded ("mot_shape") == stepShape ? "Pasos (toca para encender o apagar)"
                                                             : "Forma del movimiento",
                     spec != nullptr ? formatParamValue (processor, *spec, paramValue ("mot_rate")) : juce::String() };
        }

        case Focus:
            return { "Forma del golpe",
                     "Ataque " + formatSignedPercent (paramValue ("foc_att")) + fromUtf8 (" · Sustain ")
                         + formatSignedPercent (paramValue ("foc_sus")) };

        default:
        {
            static const char* const types[3] = { "Vinilo", "Cinta", "Radio" };
            return { "Textura", types[juce::jlimit (0, 2, (int) rounded ("noi_type"))] };
        }
    }
}

void DisplayView::drawHeader (juce::Graphics& g, const juce::String& title, const juce::String& value)
{
    drawText (g, title, { 12.0f, 7.0f, 260.0f, 14.0f }, qel::font (10.0f, 0), juce::Colour (0xFF9A9EAB),
              juce::Justification::centredLeft);
    drawText (g, value, { (float) getWidth() - 312.0f, 7.0f, 300.0f, 14.0f }, qel::font (10.0f, 1),
              juce::Colour (0xFFF2ECE1), juce::Justification::centredRight);
}

// Skips all work when nothing can be seen. Otherwise draws a stroke 5 px wider underneath as a
// halo, then the line itself at the given thickness.
void DisplayView::strokeWithGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    if (g.getClipBounds().isEmpty() || path.isEmpty())
        return;

    // withAlpha replaces the colour's own alpha, so the halo is always at 46/255 even under the
    // faded Orbit voices or the 0.25-alpha filter ghosts.
    g.setColour (colour.withAlpha ((juce::uint8) 46));
    g.strokePath (path, juce::PathStrokeType (thickness + 5.0f, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The draw order matters: background, grid, header, then the picture, so a picture can paint over
// the grid and header.
void DisplayView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (qel::getCurrentTheme().colour (44));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 11.0f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // The outline is inset half a pixel so the one-pixel line falls on whole pixels, with sizes
    // floored at zero for a tiny component.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 11.0f, 1.0f);

    const auto c = moduleColour (moduleIndex);
    // The plot starts at x 20, y 36 and leaves 66 px of height for header and footer, clamped at
    // zero; Motion's step grid and the Delay captions use component coordinates instead.
    const juce::Rectangle<float> plot (20.0f, 36.0f, juce::jmax (w - 40.0f, 0.0f),
                                       juce::jmax (juce::jmax (h - 60.0f, 0.0f) - 6.0f, 0.0f));

    if (plot.getHeight() > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // Seventeen lines mark the sixteenths of the plot width, each x truncated to a whole
        // pixel; they are skipped when the plot has no height.
        for (int l = 0; l <= 16; ++l)
            g.fillRect ((float) (int) (plot.getX() + plot.getWidth() * (float) l / 16.0f), plot.getY(), 1.0f,
                        plot.getHeight());
    }

    const auto header = headerTexts();
    drawHeader (g, header.title, header.value);

    switch (moduleIndex)
    {
        case Saturate: drawSaturate (g, plot, c); break;
        case Orbit:    drawOrbit (g, plot, c); break;
        case Warp:     drawWarp (g, plot, c); break;
        case Delay:    drawDelay (g, plot, c); break;
        case Reverb:   drawReverb (g, plot, c); break;
        case Nova:     drawNova (g, plot, c); break;
        case Filter:   drawFilter (g, plot, c); break;
        case Motion:   drawMotion (g, plot, c); break;
        case Focus:    drawFocus (g, plot, c); break;
        default:       drawNoise (g, plot, c); break;
    }
}

} // namespace veltra::ui
