#pragma once

#include "FloatPair.h"

namespace veltra::dsp
{
// DelayLine::readCubic of two lines of the same size and write index at once, the first line at the
// pair's first delay and the second at its second, with the same clamp (to 1 .. maxDelay, which is
// mask - 4) and the same arithmetic, so each result equals the single read's.
inline FloatPair readCubicPair (const float* firstBuf, const float* secondBuf, int mask, int writeIndex,
                                FloatPair delays, FloatPair maxDelay) noexcept
{
    const FloatPair d = clamp (delays, FloatPair::both (1.0f), maxDelay);
    const int i0 = (int) d.first(), i1 = (int) d.second();
    const FloatPair t = d - FloatPair::of ((float) i0, (float) i1);
    const int b0 = writeIndex - i0, b1 = writeIndex - i1;
    const FloatPair y0 = FloatPair::of (firstBuf[b0 & mask], secondBuf[b1 & mask]);
    const FloatPair y1 = FloatPair::of (firstBuf[(b0 - 1) & mask], secondBuf[(b1 - 1) & mask]);
    const FloatPair y2 = FloatPair::of (firstBuf[(b0 - 2) & mask], secondBuf[(b1 - 2) & mask]);
    const FloatPair y3 = FloatPair::of (firstBuf[(b0 - 3) & mask], secondBuf[(b1 - 3) & mask]);
    const FloatPair half = FloatPair::both (0.5f);
    return y1 + t * (half * (y2 - y0)
                     + t * ((y0 - FloatPair::both (2.5f) * y1 + FloatPair::both (2.0f) * y2 - half * y3)
                            + t * (FloatPair::both (1.5f) * (y1 - y2) + half * (y3 - y0))));
}
} // namespace veltra::dsp
