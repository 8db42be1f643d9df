#include "Orbit.h"

namespace veltra::dsp
{
void Orbit::prepare (double, int) { reset(); }

void Orbit::reset() {}

void Orbit::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
