#include "Filter.h"

namespace veltra::dsp
{
void Filter::prepare (double, int) { reset(); }

void Filter::reset() {}

void Filter::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
