#pragma once

#include "dsp/Module.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Signal sources and measurements for module tests.
namespace veltra::test::tone
{
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const { return left.size(); }
};

inline Stereo sine (double freq, double rate, size_t n, float amp, double startSample = 0.0)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = amp * (float) std::sin (2.0 * M_PI * freq * ((double) i + startSample) / rate);
    return s;
}

// Deterministic white noise in -amp .. amp, different on the two channels.
inline Stereo noise (size_t n, float amp, uint32_t seed = 12345u)
{
    Stereo s (n);
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (float) (seed >> 8) / 8388608.0f - 1.0f; };
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = amp * next();
        s.right[i] = amp * next();
    }
    return s;
}

// Runs a module over a whole signal in blocks, advancing the song position as a host would.
inline Stereo run (dsp::Module& m, Stereo s, double rate, int block = 512, bool playing = false,
                   double ppqStart = 0.0, double bpm = 120.0)
{
    dsp::BlockContext ctx;
    ctx.sampleRate = rate;
    ctx.bpm = bpm;
    ctx.isPlaying = playing;
    for (size_t pos = 0; pos < s.size(); pos += (size_t) block)
    {
        ctx.numSamples = (int) std::min ((size_t) block, s.size() - pos);
        ctx.ppqPosition = ppqStart + (double) pos / rate * bpm / 60.0;
        m.process (s.left.data() + pos, s.right.data() + pos, ctx);
    }
    return s;
}

// Amplitude of the component at freq over x[from, to), Hann windowed.
inline double amplitudeAt (const std::vector<float>& x, double freq, double rate, size_t from, size_t to)
{
    const size_t n = to - from;
    // Rotating phasors instead of a sine and cosine per sample.
    const double dw = 2.0 * M_PI / (double) n, dp = 2.0 * M_PI * freq / rate;
    const double cw = std::cos (dw), sw = std::sin (dw), cp = std::cos (dp), sp = std::sin (dp);
    double wr = 1.0, wi = 0.0, pr = 1.0, pi = 0.0;
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * wr;
        re += w * x[from + i] * pr;
        im += w * x[from + i] * pi;
        wsum += w;
        const double nwr = wr * cw - wi * sw;
        wi = wr * sw + wi * cw;
        wr = nwr;
        const double npr = pr * cp - pi * sp;
        pi = pr * sp + pi * cp;
        pr = npr;
    }
    return 2.0 * std::sqrt (re * re + im * im) / wsum;
}

// Frequency of the strongest component between lo and hi: a search in steps of step Hz, then one tenth of it.
inline double peakFrequency (const std::vector<float>& x, double rate, size_t from, size_t to,
                             double lo, double hi, double step)
{
    auto search = [&] (double a, double b, double d)
    {
        double best = a, bestAmp = -1.0;
        for (double f = a; f <= b; f += d)
            if (const double amp = amplitudeAt (x, f, rate, from, to); amp > bestAmp)
            {
                bestAmp = amp;
                best = f;
            }
        return best;
    };
    const double coarse = search (lo, hi, step);
    return search (coarse - step, coarse + step, step * 0.1);
}

// Strongest amplitude within a quarter tone of freq.
inline double bandPeak (const std::vector<float>& x, double rate, size_t from, size_t to, double freq)
{
    const double lo = freq * 0.9715, hi = freq * 1.0293, step = (hi - lo) / 40.0;
    return amplitudeAt (x, peakFrequency (x, rate, from, to, lo, hi, step), rate, from, to);
}

// Energy between lo and hi, from amplitudes sampled at points evenly spaced frequencies.
inline double bandEnergy (const std::vector<float>& x, double rate, size_t from, size_t to, double lo, double hi,
                          int points = 40)
{
    const double step = (hi - lo) / (points - 1);
    double sum = 0.0;
    for (int i = 0; i < points; ++i)
    {
        const double a = amplitudeAt (x, lo + i * step, rate, from, to);
        sum += a * a;
    }
    return sum * step;
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

inline float peak (const Stereo& s)
{
    float p = 0.0f;
    for (size_t i = 0; i < s.size(); ++i)
        p = std::max ({ p, std::abs (s.left[i]), std::abs (s.right[i]) });
    return p;
}

inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

inline bool allZero (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (s.left[i] != 0.0f || s.right[i] != 0.0f)
            return false;
    return true;
}
} // namespace veltra::test::tone
