#include "Saturate.h"

namespace veltra::dsp
{
void Saturate::prepare (double, int) { reset(); }

void Saturate::reset() {}

void Saturate::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
