#include "Warp.h"

namespace veltra::dsp
{
void Warp::prepare (double, int) { reset(); }

void Warp::reset() {}

void Warp::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
