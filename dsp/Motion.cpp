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

// std::floor for the phases here (below 2^63 in magnitude), without a library call.
double floorOf (double x) noexcept
{
    const double t = (double) (int64_t) x;
    return t > x ? t - 1.0 : t;
}

int wrapStep (double wholeSteps) noexcept
{
    return (int) ((int64_t) wholeSteps & (Motion::numSteps - 1));
}

// Pattern value at a phase; the first step of each pair lasts `split` cycles, the second 2 - split.
float stepValue (const float* steps, double phase, double split) noexcept
{
    const double pair = floorOf (phase * 0.5);
    const double w = phase - 2.0 * pair;
    const double x = w < split ? w / split : (w - split) / (2.0 - split) + 1.0;
    return isOn (steps[wrapStep (floorOf (x) + 2.0 * pair)]) ? 1.0f : 0.0f;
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
    advanceLfo (lfoPhase, ctx, isOn (params[sync]), params[rate], startPhase, increment);

    const float fs = (float) sampleRate;
    const float smooth = params[smoothing];
    const float c = 1.0f - std::exp (-1.0f / ((smooth * smooth * 40.0f + 0.4f) * 0.001f * fs));

    const bool panMode = choiceIndex (params[mode]) == 1;
    const int shapeIndex = choiceIndex (params[shape]);
    const float depthAmount = params[depth];
    const double split = (double) params[swing] * 0.66 + 1.0;
    const double offset = params[width];
    const float wetDry = params[mix];
    const float* steps = params + firstStep;

    // Right channel's phase offset in volume mode: up to one step, or half an LFO cycle. Without an
    // offset the right channel's target is the left one's, so it is not evaluated twice.
    const double rightOffset = shapeIndex == stepsShape ? offset : offset * 0.5;
    const bool rightFollowsLeft = ! panMode && rightOffset == 0.0;

    auto valueAt = [&] (double phase) noexcept
    {
        if (shapeIndex == stepsShape)
            return stepValue (steps, phase, split);
        return lfoShape (phase, shapeIndex) * 0.5f + 0.5f;
    };

    for (int i = 0; i < ctx.numSamples; ++i)
    {
        const double phase = startPhase + (double) i * increment;
        const float u = valueAt (phase);

        float targetLeft, targetRight;
        if (panMode)
        {
            targetLeft = 1.0f - u * depthAmount;
            targetRight = 1.0f - (1.0f - u) * depthAmount;
        }
        else
        {
            targetLeft = 1.0f - (1.0f - u) * depthAmount;
            targetRight = rightFollowsLeft ? targetLeft
                                           : 1.0f - (1.0f - valueAt (phase + rightOffset)) * depthAmount;
        }

        gainLeft += (targetLeft - gainLeft) * c;
        gainRight += (targetRight - gainRight) * c;

        left[i] = gainLeft * left[i] * wetDry + (1.0f - wetDry) * left[i];
        right[i] = gainRight * right[i] * wetDry + (1.0f - wetDry) * right[i];
    }

    currentStep = wrapStep (std::floor (startPhase));
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
