// The master section after the chain: tilt colour, Space reverb, width, low and high cut, volume. A stage
// whose setting lies at its neutral value (within 0.001) does not run and keeps its filter state.
#include "VeltraProcessor.h"
#include "MasterFilterPipe.h"
#include "MasterSection.h"

#include <cmath>
#include <iterator>

using namespace veltra;

namespace
{
constexpr float neutralWithin = 0.001f;

// The tilt's shelves have their midpoints at 250 Hz and 3500 Hz: in radians per second 1570.7964 and
// 21991.148, divided by the sample rate for each piece.
constexpr float lowShelfOmega = juce::MathConstants<float>::twoPi * 250.0f;
constexpr float highShelfOmega = juce::MathConstants<float>::twoPi * 3500.0f;

// Shelf slope S = 1 gives sqrt(2) * 0.5 * 2 sqrt(A) for beta / sin(w0).
void setLowShelf (VeltraProcessor::Biquad& f, float A, float w0)
{
    const float c = std::cos (w0);
    const float beta = std::sin (w0) * 0.5f * std::sqrt (2.0f) * 2.0f * std::sqrt (A);
    const float a0 = (A + 1.0f) + (A - 1.0f) * c + beta;
    f.b0 = A * ((A + 1.0f) - (A - 1.0f) * c + beta) / a0;
    f.b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c) / a0;
    f.b2 = A * ((A + 1.0f) - (A - 1.0f) * c - beta) / a0;
    f.a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * c) / a0;
    f.a2 = ((A + 1.0f) + (A - 1.0f) * c - beta) / a0;
}

void setHighShelf (VeltraProcessor::Biquad& f, float A, float w0)
{
    const float c = std::cos (w0);
    const float beta = std::sin (w0) * 0.5f * std::sqrt (2.0f) * 2.0f * std::sqrt (A);
    const float a0 = (A + 1.0f) - (A - 1.0f) * c + beta;
    f.b0 = A * ((A + 1.0f) + (A - 1.0f) * c + beta) / a0;
    f.b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c) / a0;
    f.b2 = A * ((A + 1.0f) + (A - 1.0f) * c - beta) / a0;
    f.a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * c) / a0;
    f.a2 = ((A + 1.0f) - (A - 1.0f) * c - beta) / a0;
}

// The master Space: the fixed settings of its reverb, every place named once; the mix is set per run.
struct SpaceSetting
{
    int place;   // dsp::Reverb::Param
    float value;
};
using SpaceParam = dsp::Reverb::Param;
constexpr SpaceSetting spaceSettings[] = {
    { SpaceParam::spaceType, 0.0f },   // Room
    { SpaceParam::size, 0.35f },
    { SpaceParam::decaySeconds, 0.9f },
    { SpaceParam::preDelayMs, 8.0f },
    { SpaceParam::diffusion, 0.75f },
    { SpaceParam::dampingHz, 7000.0f },
    { SpaceParam::lowCutHz, 150.0f },
    { SpaceParam::width, 1.3f },
    { SpaceParam::mix, 0.0f },         // m_space x 0.55
    { SpaceParam::modulation, 1.0f },  // Lenta
    { SpaceParam::freeze, 0.0f },
    { SpaceParam::ducking, 0.0f },
};

constexpr bool namesEachPlaceOnce()
{
    bool named[dsp::Reverb::numParams] = {};
    for (const auto& setting : spaceSettings)
    {
        if (setting.place < 0 || setting.place >= dsp::Reverb::numParams || named[setting.place])
            return false;
        named[setting.place] = true;
    }
    return true;
}
static_assert (std::size (spaceSettings) == dsp::Reverb::numParams && namesEachPlaceOnce(),
               "the master Space sets every place of its reverb, each once");

// Colour (-1..1): a low shelf of -3 x color dB and a high shelf of +3 x color dB, for both channels.
void runTilt (VeltraProcessor::Biquad (&low)[2], VeltraProcessor::Biquad (&high)[2], float color, float fs,
              float* left, float* right, int n)
{
    const float lowA = std::pow (10.0f, -color * 3.0f / 40.0f);
    const float highA = std::pow (10.0f, color * 3.0f / 40.0f);
    for (int c = 0; c < 2; ++c)
    {
        setLowShelf (low[c], lowA, lowShelfOmega / fs);
        setHighShelf (high[c], highA, highShelfOmega / fs);
    }
    VeltraProcessor::Biquad* const filters[4] = { &low[0], &low[1], &high[0], &high[1] };
    masterpipe::runBiquads (filters, left, right, n);
}

// The Space reverb at its fixed settings, the wet signal added at space x 0.55 to the dry one. Once the
// setting is back at 0 the reverb runs one last piece and is then reset, which cuts its tail.
void runSpace (dsp::Reverb& reverb, float& active, float space, double sampleRate, float* left, float* right,
               int n)
{
    for (const auto& setting : spaceSettings)
        reverb.params[setting.place] = setting.value;
    reverb.params[SpaceParam::mix] = space * 0.55f;

    dsp::BlockContext spaceCtx;
    spaceCtx.sampleRate = sampleRate;
    spaceCtx.numSamples = n;
    reverb.process (left, right, spaceCtx);

    active = space > neutralWithin ? 1.0f : 0.0f;
    if (active == 0.0f)
        reverb.reset();
}

// Width (0..2): the side signal scaled, the mid kept.
void applyWidth (float width, float* left, float* right, int n)
{
    for (int j = 0; j < n; ++j)
    {
        const float mid = (left[j] + right[j]) * 0.5f;
        const float side = (left[j] - right[j]) * 0.5f * width;
        left[j] = mid + side;
        right[j] = mid - side;
    }
}

// One cut: both channels in one pass through its pair of filters, keeping one of their outputs.
void runCut (dsp::Svf (&filters)[2], float cutoff, float dsp::Svf::Outputs::*keep, double sampleRate, float* left,
             float* right, int n)
{
    for (auto& f : filters)
        f.setCoefficients (cutoff, 0.707f, sampleRate);
    dsp::Svf fl = filters[0], fr = filters[1];
    for (int j = 0; j < n; ++j)
    {
        left[j] = fl.process (left[j]).*keep;
        right[j] = fr.process (right[j]).*keep;
    }
    filters[0] = fl;
    filters[1] = fr;
}

// The low cut (high-pass) and then the high cut (low-pass), each only when its setting is above the threshold.
void runCuts (dsp::Svf (&lowCut)[2], dsp::Svf (&highCut)[2], float low, float high, double sampleRate,
              float* left, float* right, int n)
{
    const bool lowCutOn = low > masterCutThreshold, highCutOn = high > masterCutThreshold;
    if (lowCutOn && highCutOn)
    {
        // Both on: all four filters in one pass.
        for (int c = 0; c < 2; ++c)
        {
            lowCut[c].setCoefficients (masterLowCutHz (low), 0.707f, sampleRate);
            highCut[c].setCoefficients (masterHighCutHz (high), 0.707f, sampleRate);
        }
        dsp::Svf* const filters[4] = { &lowCut[0], &lowCut[1], &highCut[0], &highCut[1] };
        masterpipe::runCuts (filters, left, right, n);
        return;
    }
    if (lowCutOn)
        runCut (lowCut, masterLowCutHz (low), &dsp::Svf::Outputs::high, sampleRate, left, right, n);
    if (highCutOn)
        runCut (highCut, masterHighCutHz (high), &dsp::Svf::Outputs::low, sampleRate, left, right, n);
}

// The volume: the gain glides towards its target by 0.002 of the way per sample. Returns the gain reached.
float glideVolume (float gain, float target, float* left, float* right, int n)
{
    // The glide ends where a step no longer changes the gain: from there on every step leaves it as it is,
    // so the rest of the piece is scaled by that one value (and not at all when it is 1).
    int j = 0;
    for (; j < n; ++j)
    {
        const float next = gain + (target - gain) * 0.002f;
        if (next == gain)
            break;
        gain = next;
        left[j] *= gain;
        right[j] *= gain;
    }
    if (gain != 1.0f)
    {
        for (; j < n; ++j)
        {
            left[j] *= gain;
            right[j] *= gain;
        }
    }
    return gain;
}
} // namespace

void VeltraProcessor::processMaster (float* left, float* right, int n)
{
    const auto& master = roadMaster;
    if (std::abs (master.color) > neutralWithin)
        runTilt (tiltLow, tiltHigh, master.color, (float) sampleRate, left, right, n);
    if (master.space > neutralWithin || spaceActive > 0.0f)
        runSpace (masterReverb, spaceActive, master.space, sampleRate, left, right, n);
    if (std::abs (master.width - 1.0f) > neutralWithin)
        applyWidth (master.width, left, right, n);
    runCuts (masterLowCut, masterHighCut, master.low, master.high, sampleRate, left, right, n);
    volumeGain = glideVolume (volumeGain, masterVolumeGain (master.vol), left, right, n);
}
