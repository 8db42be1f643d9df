#pragma once

#include "StereoSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Measurements of what module tests get back.
namespace veltra::test
{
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
} // namespace veltra::test
