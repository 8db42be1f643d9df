#include "VeltraProcessor.h"
#include "MasterCuts.h"
#include "MasterFilterPipe.h"

#include <cmath>
#include <iterator>

using namespace veltra;

namespace
{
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
static_assert (std::size (spaceSettings) == dsp::Reverb::numParams, "every place of the master Space is set");

inline float volumeGainFor (float decibels) noexcept
{
    return std::pow (10.0f, decibels * 0.05f);
}

// One sample of a module's ramp (see rampInputs and rampOutputs).
inline void stepRamp (float& input, float& output, bool on, float step) noexcept
{
    if (! on)
        output = std::max (output - step, 0.0f);
    else if (output < 1.0f)
        output = std::min (output + step, 1.0f);
    else
        input = std::min (input + step, 1.0f);
}
} // namespace

bool VeltraProcessor::isModuleActive (int moduleIndex) const
{
    return soundsWith (moduleOn[(size_t) moduleIndex]->load(), soloIndex.load(), moduleIndex);
}

// A module's level is what the galaxy view shows. One that is not finite (a module fed an infinite sample)
// counts as full scale, an overload to be seen, and falls from there like any other.
void VeltraProcessor::publishLevel (int moduleIndex)
{
    auto& level = modules[(size_t) moduleIndex]->level;
    if (! std::isfinite (level))
        level = 1.0f;
    moduleLevels[moduleIndex].exchange (level);
}

void VeltraProcessor::resetDsp()
{
    for (auto& m : modules)
        m->reset();
    masterReverb.reset();

    for (int c = 0; c < 2; ++c)
    {
        tiltLow[c].z1 = tiltLow[c].z2 = 0.0f;
        tiltHigh[c].z1 = tiltHigh[c].z2 = 0.0f;
        masterLowCut[c].resetState();
        masterHighCut[c].resetState();
    }

    // The switches and the volume as they are now.
    takePieceValues();

    // The volume glide goes on across a reset, so that the level does not jump; one that is not a number any
    // more would silence the output for good, so it starts again at its target.
    if (! std::isfinite (volumeGain))
        volumeGain = volumeGainFor (roadMaster.vol);

    for (int i = 0; i < numModules; ++i)
    {
        enableRamps[i] = roadSwitches[i] > 0.5f ? 1.0f : 0.0f;
        rampInputs[i] = enableRamps[i];
        rampOutputs[i] = 1.0f;
    }
}

// The gains of a module's on/off ramp for each sample of a piece: its input's and its output share's.
struct VeltraProcessor::RampGains
{
    float input[maxPieceSize], output[maxPieceSize];
};

void VeltraProcessor::processChain (float* left, float* right, int n, const dsp::BlockContext& ctx)
{
    takePieceValues();
    const auto order = orderFromWord (activeOrderWord);
    if (roadMaster.route <= 0.5f)
        runSeries (order, left, right, n, ctx);
    else
        runParallel (order, left, right, n, ctx);
    processMaster (left, right, n);
}

// Each module in chain order, unless it is silent and staying so: one fully in and staying in runs as
// steady (module); one whose ramp moves runs as ramped (module, gains) with its ramp's gains for the piece.
template <typename SteadyRun, typename RampedRun>
void VeltraProcessor::runModules (const ChainOrder& order, int n, SteadyRun steady, RampedRun ramped)
{
    const float step = 1.0f / ((float) sampleRate * 0.02f);
    RampGains gains;

    for (const int i : order)
    {
        auto& module = *modules[(size_t) i];
        const bool on = soundsWith (roadSwitches[i], soloIndex.load(), i);
        if (enableRamps[i] <= 0.0f && ! on)
        {
            module.level *= 0.8f;
            publishLevel (i);
            continue;
        }

        if (on && rampInputs[i] >= 1.0f && rampOutputs[i] >= 1.0f)
            steady (module);
        else
        {
            fillRampGains (i, on, n, step, gains);
            ramped (module, gains);
            endRamp (i);
        }
        publishLevel (i);
    }
}

void VeltraProcessor::fillRampGains (int i, bool on, int n, float step, RampGains& gains)
{
    float input = rampInputs[i], output = rampOutputs[i];
    for (int j = 0; j < n; ++j)
    {
        stepRamp (input, output, on, step);
        gains.input[j] = input;
        gains.output[j] = output;
    }
    rampInputs[i] = input;
    rampOutputs[i] = output;
}

// A module whose output share has run out is silent: it starts from rest the next time.
void VeltraProcessor::endRamp (int i)
{
    if (rampOutputs[i] <= 0.0f)
    {
        modules[(size_t) i]->reset();
        rampInputs[i] = 0.0f;
        rampOutputs[i] = 1.0f;
    }
    enableRamps[i] = rampInputs[i] * rampOutputs[i];
}

// In series each module works on the piece in place.
void VeltraProcessor::runSeries (const ChainOrder& order, float* left, float* right, int n,
                                 const dsp::BlockContext& ctx)
{
    float* dryL = workBuffer.getWritePointer (0);
    float* dryR = workBuffer.getWritePointer (1);

    runModules (
        order, n, [&] (dsp::Module& module) { module.process (left, right, ctx); },
        [&] (dsp::Module& module, const RampGains& gains)
        {
            // The module hears its input at the input gain, and its output takes its share of the mix:
            // out = share x wet + (1 - share x gain) x dry, which is the dry signal plus the share of what the
            // module adds to its input.
            std::copy (left, left + n, dryL);
            std::copy (right, right + n, dryR);
            for (int j = 0; j < n; ++j)
            {
                left[j] *= gains.input[j];
                right[j] *= gains.input[j];
            }

            module.process (left, right, ctx);

            for (int j = 0; j < n; ++j)
            {
                const float dryShare = 1.0f - gains.output[j] * gains.input[j];
                left[j] = gains.output[j] * left[j] + dryShare * dryL[j];
                right[j] = gains.output[j] * right[j] + dryShare * dryR[j];
            }
        });
}

// In parallel each module works on its own copy of the chain input and adds what it makes of it to the sum.
void VeltraProcessor::runParallel (const ChainOrder& order, float* left, float* right, int n,
                                   const dsp::BlockContext& ctx)
{
    float* inL = parallelInput.getWritePointer (0);
    float* inR = parallelInput.getWritePointer (1);
    float* sumL = parallelSum.getWritePointer (0);
    float* sumR = parallelSum.getWritePointer (1);
    float* wetL = workBuffer.getWritePointer (0);
    float* wetR = workBuffer.getWritePointer (1);

    std::copy (left, left + n, inL);
    std::copy (right, right + n, inR);
    std::copy (left, left + n, sumL);
    std::copy (right, right + n, sumR);

    runModules (
        order, n,
        [&] (dsp::Module& module)
        {
            std::copy (inL, inL + n, wetL);
            std::copy (inR, inR + n, wetR);
            module.process (wetL, wetR, ctx);
            for (int j = 0; j < n; ++j)
            {
                sumL[j] += wetL[j] - inL[j];
                sumR[j] += wetR[j] - inR[j];
            }
        },
        [&] (dsp::Module& module, const RampGains& gains)
        {
            // As in series: the module adds the share of what it makes of its input at the input gain.
            for (int j = 0; j < n; ++j)
            {
                wetL[j] = inL[j] * gains.input[j];
                wetR[j] = inR[j] * gains.input[j];
            }
            module.process (wetL, wetR, ctx);
            for (int j = 0; j < n; ++j)
            {
                sumL[j] += gains.output[j] * (wetL[j] - inL[j] * gains.input[j]);
                sumR[j] += gains.output[j] * (wetR[j] - inR[j] * gains.input[j]);
            }
        });

    std::copy (sumL, sumL + n, left);
    std::copy (sumR, sumR + n, right);
}

void VeltraProcessor::processMaster (float* left, float* right, int n)
{
    const float fs = (float) sampleRate;

    const float color = roadMaster.color;
    if (std::abs (color) > 0.001f)
    {
        const float lowA = std::pow (10.0f, -color * 3.0f / 40.0f);
        const float highA = std::pow (10.0f, color * 3.0f / 40.0f);
        for (int c = 0; c < 2; ++c)
        {
            setLowShelf (tiltLow[c], lowA, lowShelfOmega / fs);
            setHighShelf (tiltHigh[c], highA, highShelfOmega / fs);
        }
        Biquad* const filters[4] = { &tiltLow[0], &tiltLow[1], &tiltHigh[0], &tiltHigh[1] };
        masterpipe::runBiquads (filters, left, right, n);
    }

    const float space = roadMaster.space;
    if (space > 0.001f || spaceActive > 0.0f)
    {
        for (const auto& setting : spaceSettings)
            masterReverb.params[setting.place] = setting.value;
        masterReverb.params[SpaceParam::mix] = space * 0.55f;

        dsp::BlockContext spaceCtx;
        spaceCtx.sampleRate = sampleRate;
        spaceCtx.numSamples = n;
        masterReverb.process (left, right, spaceCtx);

        spaceActive = space > 0.001f ? 1.0f : 0.0f;
        if (spaceActive == 0.0f)
            masterReverb.reset();
    }

    const float width = roadMaster.width;
    if (std::abs (width - 1.0f) > 0.001f)
    {
        for (int j = 0; j < n; ++j)
        {
            const float mid = (left[j] + right[j]) * 0.5f;
            const float side = (left[j] - right[j]) * 0.5f * width;
            left[j] = mid + side;
            right[j] = mid - side;
        }
    }

    // A master cut runs both channels in one pass through its pair of filters, keeping one of their outputs.
    auto runCut = [&] (dsp::Svf (&filters)[2], float cutoff, float dsp::Svf::Outputs::*keep)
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
    };

    const float low = roadMaster.low;
    const float high = roadMaster.high;
    const bool lowCutOn = low > masterCutThreshold, highCutOn = high > masterCutThreshold;
    // Both cuts on: the low cut and then the high cut, all four filters in one pass.
    if (lowCutOn && highCutOn)
    {
        for (int c = 0; c < 2; ++c)
        {
            masterLowCut[c].setCoefficients (masterLowCutHz (low), 0.707f, sampleRate);
            masterHighCut[c].setCoefficients (masterHighCutHz (high), 0.707f, sampleRate);
        }
        dsp::Svf* const filters[4] = { &masterLowCut[0], &masterLowCut[1], &masterHighCut[0], &masterHighCut[1] };
        masterpipe::runCuts (filters, left, right, n);
    }
    else
    {
        if (lowCutOn)
            runCut (masterLowCut, masterLowCutHz (low), &dsp::Svf::Outputs::high);
        if (highCutOn)
            runCut (masterHighCut, masterHighCutHz (high), &dsp::Svf::Outputs::low);
    }

    const float target = volumeGainFor (roadMaster.vol);
    float gain = volumeGain;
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
    volumeGain = gain;
}
