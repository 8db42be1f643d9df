#include "VeltraProcessor.h"
#include "MasterSection.h"

#include <cmath>

using namespace veltra;

namespace
{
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
        volumeGain = masterVolumeGain (roadMaster.vol);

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
