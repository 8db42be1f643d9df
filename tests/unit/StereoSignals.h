#pragma once

#include "dsp/Module.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The stereo signals that module tests feed in, and the run of a module over one, as the processor runs it.
namespace veltra::test
{
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0, float value = 0.0f) : left (n, value), right (n, value) {}
    size_t size() const { return left.size(); }
    bool operator== (const Stereo& other) const { return left == other.left && right == other.right; }
};

// A one-sample click on both channels at the start.
inline Stereo impulse (size_t n, float amp = 1.0f)
{
    Stereo s (n);
    s.left[0] = s.right[0] = amp;
    return s;
}

// The same sine on both channels.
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
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 8388608.0f - 1.0f;
    };
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = amp * next();
        s.right[i] = amp * next();
    }
    return s;
}

// What a host tells a module besides the samples.
struct Transport
{
    int block = 512;         // samples per process call
    bool playing = false;
    double ppqStart = 0.0;   // song position at the first sample
    double bpm = 120.0;
};

// Runs a module over a whole signal in place, in calls of transport.block samples, advancing the song
// position as a host would, with denormals off as in the processor.
inline void process (dsp::Module& m, Stereo& s, double rate, const Transport& transport)
{
    juce::ScopedNoDenormals noDenormals;
    dsp::BlockContext ctx;
    ctx.sampleRate = rate;
    ctx.bpm = transport.bpm;
    ctx.isPlaying = transport.playing;
    for (size_t pos = 0; pos < s.size(); pos += (size_t) transport.block)
    {
        ctx.numSamples = (int) std::min ((size_t) transport.block, s.size() - pos);
        ctx.ppqPosition = transport.ppqStart + (double) pos / rate * transport.bpm / 60.0;
        m.process (s.left.data() + pos, s.right.data() + pos, ctx);
    }
}

inline void process (dsp::Module& m, Stereo& s, double rate, int block = 512)
{
    Transport transport;
    transport.block = block;
    process (m, s, rate, transport);
}

inline Stereo run (dsp::Module& m, Stereo s, double rate, const Transport& transport)
{
    process (m, s, rate, transport);
    return s;
}

inline Stereo run (dsp::Module& m, Stereo s, double rate, int block = 512)
{
    process (m, s, rate, block);
    return s;
}

// Largest magnitude of x[from, to).
inline float peak (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline float peak (const Stereo& s) { return std::max (peak (s.left), peak (s.right)); }

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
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
} // namespace veltra::test
