#pragma once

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

    // The read as it will be once `ahead` more samples have been written, with the same clamp and
    // arithmetic, so that a run of samples can read before it writes.
    float readCubicAhead (float delaySamples, int ahead) const noexcept
    {
        const float d = delaySamples < 1.0f ? 1.0f : std::min (delaySamples, (float) (mask - 4));
        const int i = (int) d;
        const float t = d - (float) i;
        const int b = writeIndex + ahead - i;
        const float* buf = buffer.data();
        const float y0 = buf[b & mask];
        const float y1 = buf[(b - 1) & mask];
        const float y2 = buf[(b - 2) & mask];
        const float y3 = buf[(b - 3) & mask];
        return y1 + t * (0.5f * (y2 - y0)
                         + t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)
                                + t * (1.5f * (y1 - y2) + 0.5f * (y3 - y0))));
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
