#include "Noise.h"

namespace veltra::dsp
{
void Noise::prepare (double, int) { reset(); }

void Noise::reset() {}

void Noise::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
