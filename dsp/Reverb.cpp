#include "Reverb.h"

namespace veltra::dsp
{
void Reverb::prepare (double, int) { reset(); }

void Reverb::reset() {}

void Reverb::process (float* left, float* right, const BlockContext& ctx)
{
    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
