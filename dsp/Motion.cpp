#include "Motion.h"

#include <cmath>
#include <cstdint>

namespace veltra::dsp
{
namespace
{
constexpr int stepsShape = 4;

// Rounded choice; values that are not finite or far outside any list give -1 instead of an
// undefined conversion.
int choiceIndex (float value) noexcept
{
    const float r = std::nearbyint (value);
    return (r >= -1000.0f && r <= 1000.0f) ? (int) r : -1;
}

int wrapStep (double wholeSteps) noexcept
{
    return (int) ((int64_t) wholeSteps & (Motion::numSteps - 1));
}

// Pattern value at a phase; the first step of each pair lasts `split` cycles, the second 2 - split.
float stepValue (const float* steps, double phase, double split) noexcept
{
    const double pair = std::floor (phase * 0.5);
    const double w = phase - 2.0 * pair;
    const double x = w < split ? w / split : (w - split) / (2.0 - split) + 1.0;
    return isOn (steps[wrapStep (std::floor (x) + 2.0 * pair)]) ? 1.0f : 0.0f;
}
} // namespace

void Motion::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void Motion::reset()
{
    gainLeft = 1.0f;
    gainRight = 1.0f;
}

void Motion::process (float* left, float* right, const BlockContext& ctx)
{
    double startPhase = 0.0, increment = 0.0;
    advanceLfo (lfoPhase, ctx, isOn (params[3]), params[2], startPhase, increment);

    const float fs = (float) sampleRate;
    const float smooth = params[5];
    const float c = 1.0f - std::exp (-1.0f / ((smooth * smooth * 40.0f + 0.4f) * 0.001f * fs));

    const bool panMode = choiceIndex (params[0]) == 1;
    const int shape = choiceIndex (params[1]);
    const float depth = params[4];
    const double split = (double) params[6] * 0.66 + 1.0;
    const double width = params[7];
    const float mix = params[8];
    const float* steps = params + firstStepParam;

    // Right channel's phase offset in volume mode: up to one step, or half an LFO cycle.
    const double rightOffset = shape == stepsShape ? width : width * 0.5;

    auto valueAt = [&] (double phase) noexcept
    {
        if (shape == stepsShape)
            return stepValue (steps, phase, split);
        return lfoShape (phase, shape) * 0.5f + 0.5f;
    };

    for (int i = 0; i < ctx.numSamples; ++i)
    {
        const double phase = startPhase + (double) i * increment;
        const float u = valueAt (phase);

        float targetLeft, targetRight;
        if (panMode)
        {
            targetLeft = 1.0f - u * depth;
            targetRight = 1.0f - (1.0f - u) * depth;
        }
        else
        {
            targetLeft = 1.0f - (1.0f - u) * depth;
            targetRight = 1.0f - (1.0f - valueAt (phase + rightOffset)) * depth;
        }

        gainLeft += (targetLeft - gainLeft) * c;
        gainRight += (targetRight - gainRight) * c;

        left[i] = gainLeft * left[i] * mix + (1.0f - mix) * left[i];
        right[i] = gainRight * right[i] * mix + (1.0f - mix) * right[i];
    }

    currentStep = wrapStep (std::floor (startPhase));
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
