#include "Delay.h"

namespace veltra::dsp
{
void Delay::prepare (double, int) { reset(); }

void Delay::reset() {}

void Delay::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
