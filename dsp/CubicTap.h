#pragma once

#include "DspRoutines.h"

#include <algorithm>

namespace veltra::dsp
{
// The cubic read of a DelayLine at a delay that holds still over a block. The clamp, the split into
// whole and fractional parts and the four Catmull-Rom weights are worked out once in set(), so each
// read costs four loads, four multiplies and three adds. It gives readCubic's value up to float
// rounding, and a whole-number delay still returns the stored sample exactly.
struct CubicTap
{
    int whole = 1;
    float w0 = 0.0f, w1 = 1.0f, w2 = 0.0f, w3 = 0.0f;

    void set (const DelayLine& line, float delaySamples) noexcept
    {
        const float d = delaySamples < 1.0f ? 1.0f : std::min (delaySamples, (float) (line.mask - 4));
        whole = (int) d;
        const float t = d - (float) whole;
        w0 = t * (-0.5f + t * (1.0f - 0.5f * t));
        w1 = 1.0f + t * t * (-2.5f + 1.5f * t);
        w2 = t * (0.5f + t * (2.0f - 1.5f * t));
        w3 = t * t * (-0.5f + 0.5f * t);
    }

    // The read with the line's write index at `writeIndex`.
    float readAt (const float* buf, int mask, int writeIndex) const noexcept
    {
        const int b = (writeIndex - whole) & mask;
        // The four samples lie side by side unless they straddle the start of the ring.
        if (b >= 3)
        {
            const float* p = buf + (b - 3);
            return w1 * p[2] + (w0 * p[3] + w2 * p[1] + w3 * p[0]);
        }
        return w1 * buf[(b - 1) & mask] + (w0 * buf[b] + w2 * buf[(b - 2) & mask] + w3 * buf[(b - 3) & mask]);
    }

    // `ahead` reads as the line will stand after that many more writes.
    float read (const DelayLine& line, int ahead = 0) const noexcept
    {
        return readAt (line.buffer.data(), line.mask, line.writeIndex + ahead);
    }
};

// AllPass::process with its read through a tap set for the block.
inline float allPassStep (AllPass& ap, const CubicTap& tap, float x) noexcept
{
    const float w = tap.read (ap.line);
    const float v = x + ap.gain * w;
    ap.line.write (v);
    return w - ap.gain * v;
}

// Runs over n samples, the same steps as the per-sample calls in the same order, with the line's
// fields held in locals for the run.

// allPassStep over x[0..n), in place.
inline void allPassRun (AllPass& ap, const CubicTap& tap, float* x, int n) noexcept
{
    float* const buf = ap.line.buffer.data();
    const int mask = ap.line.mask;
    const float gain = ap.gain;
    int wi = ap.line.writeIndex;
    for (int m = 0; m < n; ++m)
    {
        const float w = tap.readAt (buf, mask, wi);
        const float v = x[m] + gain * w;
        buf[wi] = v;
        wi = (wi + 1) & mask;
        x[m] = w - gain * v;
    }
    ap.line.writeIndex = wi;
}

// Writes in[m] and then reads through the tap into out[m], for each m (a delay read after its write).
inline void writeThenReadRun (DelayLine& line, const CubicTap& tap, const float* in, float* out, int n) noexcept
{
    float* const buf = line.buffer.data();
    const int mask = line.mask;
    int wi = line.writeIndex;
    for (int m = 0; m < n; ++m)
    {
        buf[wi] = in[m];
        wi = (wi + 1) & mask;
        out[m] = tap.readAt (buf, mask, wi);
    }
    line.writeIndex = wi;
}

// Reads of a chunk that come before its writes: out[m] is the read as it stands m writes later.
inline void readAheadRun (const DelayLine& line, const CubicTap& tap, float* out, int n) noexcept
{
    const float* const buf = line.buffer.data();
    const int mask = line.mask;
    const int wi = line.writeIndex;
    for (int m = 0; m < n; ++m)
        out[m] = tap.readAt (buf, mask, wi + m);
}

// DelayLine::write of in[0..n).
inline void writeRun (DelayLine& line, const float* in, int n) noexcept
{
    float* const buf = line.buffer.data();
    const int mask = line.mask;
    int wi = line.writeIndex;
    for (int m = 0; m < n; ++m)
    {
        buf[wi] = in[m];
        wi = (wi + 1) & mask;
    }
    line.writeIndex = wi;
}
} // namespace veltra::dsp
