#pragma once

#include "DspRoutines.h"

#include <algorithm>

namespace veltra::dsp
{
// The cubic read of a DelayLine at a delay that holds still over a block: the weights are worked out
// once in set(), so each read costs four loads, four multiplies and three adds.
struct CubicTap : CubicWeights
{
    void set (const DelayLine& line, float delaySamples) noexcept { CubicWeights::set (delaySamples, line.mask); }

    // The read with the line's write index at `writeIndex`.
    float readAt (const float* buf, int mask, int writeIndex) const noexcept
    {
        const int b = (writeIndex - whole) & mask;
        // The four samples lie side by side unless they straddle the start of the ring.
        if (b >= 3)
        {
            const float* p = buf + (b - 3);
            return apply (p[3], p[2], p[1], p[0]);
        }
        return apply (buf[b], buf[(b - 1) & mask], buf[(b - 2) & mask], buf[(b - 3) & mask]);
    }

    // `ahead` reads as the line will stand after that many more writes.
    float read (const DelayLine& line, int ahead = 0) const noexcept
    {
        return readAt (line.buffer.data(), line.mask, line.writeIndex + ahead);
    }
};

// Runs over n samples, the same steps as the per-sample calls in the same order, with the line's
// fields held in locals for the run.

// Longest run the routines below take at once.
constexpr int maxTapRun = 64;

// out[m] = tap.readAt (buf, mask, writeIndex + m) for m in [0, n), n <= maxTapRun. The n + 3 samples read
// are taken side by side (copied out first when they straddle the start of the ring), so that the loop
// is four multiplies and three adds per sample, in vector registers.
inline void tapRun (const CubicTap& tap, const float* buf, int mask, int writeIndex, float* out, int n) noexcept
{
    const int first = (writeIndex - tap.whole - 3) & mask;   // the oldest sample read, by out[0]
    const float* p = buf + first;
    float window[maxTapRun + 3];
    if (first + n + 3 > mask + 1)
    {
        for (int m = 0; m < n + 3; ++m)
            window[m] = buf[(first + m) & mask];
        p = window;
    }
    const CubicWeights weights = tap;
    for (int m = 0; m < n; ++m)
        out[m] = weights.apply (p[m + 3], p[m + 2], p[m + 1], p[m]);
}

// DelayLine::write of in[0..n).
inline void writeRun (DelayLine& line, const float* in, int n) noexcept
{
    float* const buf = line.buffer.data();
    const int mask = line.mask;
    const int wi = line.writeIndex;
    const int straight = std::min (n, mask + 1 - wi);
    std::copy (in, in + straight, buf + wi);
    std::copy (in + straight, in + n, buf);
    line.writeIndex = (wi + n) & mask;
}

// AllPass::process over x[0..n), in place, with its read through a tap set for the block, n <= maxTapRun.
inline void allPassRun (AllPass& ap, const CubicTap& tap, float* x, int n) noexcept
{
    float* const buf = ap.line.buffer.data();
    const int mask = ap.line.mask;
    const float gain = ap.gain;
    int wi = ap.line.writeIndex;

    // When the delay is at least the run (and the ring not much longer than it), no read reaches a sample
    // written in the run: all the reads can come first.
    if (tap.whole >= n && tap.whole + 3 + n <= mask + 1)
    {
        float w[maxTapRun], v[maxTapRun];
        tapRun (tap, buf, mask, wi, w, n);
        for (int m = 0; m < n; ++m)
        {
            v[m] = x[m] + gain * w[m];
            x[m] = w[m] - gain * v[m];
        }
        writeRun (ap.line, v, n);
        return;
    }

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

// Writes in[m] and then reads through the tap into out[m], for each m (a delay read after its write),
// n <= maxTapRun.
inline void writeThenReadRun (DelayLine& line, const CubicTap& tap, const float* in, float* out, int n) noexcept
{
    const int wi = line.writeIndex;
    // Every read looks back from its own write; writing the run first is the same unless the ring is so
    // short that a later write lands on a sample still to be read.
    if (tap.whole + 3 + n <= line.mask + 1)
    {
        writeRun (line, in, n);
        tapRun (tap, line.buffer.data(), line.mask, wi + 1, out, n);
        return;
    }

    float* const buf = line.buffer.data();
    const int mask = line.mask;
    int w = wi;
    for (int m = 0; m < n; ++m)
    {
        buf[w] = in[m];
        w = (w + 1) & mask;
        out[m] = tap.readAt (buf, mask, w);
    }
    line.writeIndex = w;
}

// Reads of a run that come before its writes: out[m] is the read as it stands m writes later, n <= maxTapRun.
inline void readAheadRun (const DelayLine& line, const CubicTap& tap, float* out, int n) noexcept
{
    tapRun (tap, line.buffer.data(), line.mask, line.writeIndex, out, n);
}
} // namespace veltra::dsp
