#include "Motion.h"

namespace veltra::dsp
{
void Motion::prepare (double, int) { reset(); }

void Motion::reset() {}

void Motion::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
