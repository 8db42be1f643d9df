#pragma once

#include "FloatPair.h"
#include "Module.h"
#include "TubeCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace veltra::dsp
{
// Length of note value 0..14 (1/2 .. 1/32; straight, dotted, triplet) in quarter-note beats.
double noteLengthBeats (int noteIndex) noexcept;

// The four-point cubic (Catmull-Rom) read between delay-line samples, the one routine behind every delay
// read: the delay clamped to 1 .. mask - 4 and split into a whole number of samples and a fraction t,
// which gives the four weights. A whole-number delay returns the stored sample exactly.
struct CubicWeights
{
    int whole = 1;
    float w0 = 0.0f, w1 = 1.0f, w2 = 0.0f, w3 = 0.0f;

    void set (float delaySamples, int mask) noexcept
    {
        const float d = clampedDelay (delaySamples, mask);
        whole = (int) d;
        weightsAt (d - (float) whole, w0, w1, w2, w3);
    }

    // y0 is the sample `whole` writes before the write index (the newest of the four), y3 the oldest.
    float apply (float y0, float y1, float y2, float y3) const noexcept { return weighted (w0, w1, w2, w3, y0, y1, y2, y3); }

    // The steps one by one, for loops that keep the weights of many reads side by side.
    static float clampedDelay (float delaySamples, int mask) noexcept
    {
        return std::min (std::max (delaySamples, 1.0f), (float) (mask - 4));
    }

    // The weights for fraction t and the weighted sum, written once for a float and for the pairs and
    // vectors of floats (V with the same operations, constants by splat<V>), so that every cubic read, one
    // at a time or side by side, takes the same steps and rounds alike.
    template <typename V>
    static void weightsAt (V t, V& v0, V& v1, V& v2, V& v3) noexcept
    {
        const V half = splat<V> (0.5f), one = splat<V> (1.0f), onePointFive = splat<V> (1.5f);
        v0 = t * (splat<V> (-0.5f) + t * (one - half * t));
        v1 = one + t * t * (splat<V> (-2.5f) + onePointFive * t);
        v2 = t * (half + t * (splat<V> (2.0f) - onePointFive * t));
        v3 = t * t * (splat<V> (-0.5f) + half * t);
    }

    template <typename V>
    static V weighted (V v0, V v1, V v2, V v3, V y0, V y1, V y2, V y3) noexcept
    {
        return v1 * y1 + (v0 * y0 + v2 * y2 + v3 * y3);
    }

    // The same cubic as a polynomial in t: y1 + t (0.5 (y2 - y0) + t (...)). Fewer operations where each
    // read has a fraction of its own and the weights would serve only once; it rounds differently from
    // the weights, so a read keeps the one form its module was made with.
    template <typename V>
    static V interpolated (V t, V y0, V y1, V y2, V y3) noexcept
    {
        const V half = splat<V> (0.5f);
        return y1 + t * (half * (y2 - y0)
                         + t * ((y0 - splat<V> (2.5f) * y1 + splat<V> (2.0f) * y2 - half * y3)
                                + t * (splat<V> (1.5f) * (y1 - y2) + half * (y3 - y0))));
    }
};

// Power-of-two ring buffer with a four-point cubic (Catmull-Rom) read.
struct DelayLine
{
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;

    // Smallest power of two holding maxDelaySamples + 4; discards old content.
    void allocate (int maxDelaySamples);
    void clear() noexcept;

    void write (float x) noexcept
    {
        buffer[(size_t) writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // A whole-number delay d returns the sample written d writes before the most recent one.
    float readCubic (float delaySamples) const noexcept { return readCubicAhead (delaySamples, 0); }

    // The read as it will be once `ahead` more samples have been written, so that a run of samples can
    // read before it writes.
    float readCubicAhead (float delaySamples, int ahead) const noexcept
    {
        CubicWeights c;
        c.set (delaySamples, mask);
        const int b = writeIndex + ahead - c.whole;
        const float* buf = buffer.data();
        return c.apply (buf[b & mask], buf[(b - 1) & mask], buf[(b - 2) & mask], buf[(b - 3) & mask]);
    }
};

// Schroeder all-pass on a delay line; read before write.
struct AllPass
{
    DelayLine line;
    float gain = 0.6f;

    float process (float x, float delaySamples) noexcept
    {
        const float w = line.readCubic (delaySamples);
        const float v = x + gain * w;
        line.write (v);
        return w - gain * v;
    }
};

// Topology-preserving (trapezoidal) state-variable filter.
struct Svf
{
    float s1 = 0.0f, s2 = 0.0f;
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;

    struct Outputs { float low, band, high; };

    // Cutoff clamped to 10 Hz .. 0.45 fs, q to at least 0.05.
    void setCoefficients (float cutoff, float q, double sampleRate) noexcept;

    Outputs process (float x) noexcept
    {
        const float w = x - s2;
        const float b = a1 * s1 + a2 * w;
        const float l = s2 + a2 * s1 + a3 * w;
        s1 = 2.0f * b - s1;
        s2 = 2.0f * l - s2;
        return { l, b, x - k * b - l };
    }

    void resetState() noexcept { s1 = s2 = 0.0f; }
};

// One-pole low-pass {state, coefficient}; a low cut is x minus the state after the step.
struct OnePole
{
    float state = 0.0f;
    float coefficient = 1.0f;

    float process (float x) noexcept
    {
        state += (x - state) * coefficient;
        return state;
    }

    void reset() noexcept { state = 0.0f; }

    // 1 - e^(-2 pi fc / fs)
    static float coefficientFor (float cornerHz, float sampleRate) noexcept;

    // A corner taken as 5 Hz when below it, else held to 0.49 fs at most: the range of the modules'
    // one-pole corners.
    static float heldCorner (float cornerHz, float sampleRate) noexcept
    {
        return cornerHz < 5.0f ? 5.0f : std::min (cornerHz, 0.49f * sampleRate);
    }

    static float coefficientForHeld (float cornerHz, float sampleRate) noexcept
    {
        return coefficientFor (heldCorner (cornerHz, sampleRate), sampleRate);
    }
};

// 32-bit xorshift generator (13, 17, 5), seeded once at construction.
struct XorShift32
{
    uint32_t s = 0x9E3779B9u;

    uint32_t next() noexcept
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }

    // Uniform value in about -1 .. 1.
    float nextBipolar() noexcept { return (float) (next() & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f; }
};

// A free-running LFO phase in cycles one sample on: a whole cycle is taken off once it passes 1.
inline void advanceCycle (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase > 1.0)
        phase -= 1.0;
}

// Cycle length in beats of synced LFO rate index 0..9 (2 bars .. 1/32).
double lfoSyncBeats (int index) noexcept;

// Advances an LFO phase (in cycles) over one call; sample n has phase startPhase + n * increment.
void advanceLfo (double& phase, const BlockContext& ctx, bool sync, float rate,
                 double& startPhase, double& increment) noexcept;

// Shapes 0 sine, 1 triangle, 2 square, 3 ramp, all -1..1; any other shape gives 0.
float lfoShape (double phase, int shape) noexcept;

// The saturation shape F of one type (0 tube, 1 tape, 2 hard), before the bias is taken out; inline so
// that a run of samples of one type can use it directly.
template <int type>
inline float saturateShape (float u) noexcept
{
    if constexpr (type == 0)
    {
        return tubeCurve (u);
    }
    else if constexpr (type == 1)
    {
        return 1.6f * u / (1.0f + std::abs (u));
    }
    else
    {
        const float w = std::clamp (0.8f * u, -1.5f, 1.5f);
        return 1.15f * (w - 0.14814815f * w * w * w);   // levels off at 1.15 for |w| = 1.5
    }
}

// Saturation transfer curve through the origin: F(x + b) - F(b) with b = 0.6 bias; type 0 tube, 1 tape,
// any other hard.
float saturateCurve (float x, int type, float bias) noexcept;

// Choice value rounded to the nearest index, halves to even.
inline int roundChoice (float v) noexcept { return (int) std::nearbyint (v); }
inline bool isOn (float v) noexcept { return v > 0.5f; }

} // namespace veltra::dsp
