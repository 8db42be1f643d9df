#include "Focus.h"

namespace veltra::dsp
{
void Focus::prepare (double, int) { reset(); }

void Focus::reset() {}

void Focus::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
