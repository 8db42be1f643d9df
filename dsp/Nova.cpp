#include "Nova.h"

namespace veltra::dsp
{
void Nova::prepare (double, int) { reset(); }

void Nova::reset() {}

void Nova::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
