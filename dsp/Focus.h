#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Transient shaper: four envelope followers on a mono detector set one smoothed gain for both channels.
struct Focus : Module
{
    // Places in `params`: the "foc_" parameters in table order (checked by ParamIndexTest).
    enum Param : int
    {
        band,        // choice: all, lows, mids, highs
        att,         // attack amount, -1..1
        sus,         // sustain amount, -1..1
        speed,       // follower speed, 0 fast .. 1 slow
        outDb,       // output gain, -12..12 dB
        mix,         // dry/wet, 0..1
        clip,        // switch: soft clip
        delta,       // switch: output the change alone
        numParams
    };

    // Peak-style follower with separate rise and fall coefficients.
    struct Follower
    {
        float value = 0.0f;
        float attackCoeff = 0.0f;
        float releaseCoeff = 0.0f;

        float process (float x) noexcept
        {
            const float a = x > value ? attackCoeff : releaseCoeff;
            value = (1.0f - a) * x + a * value;
            return value;
        }
    };

    Follower attackFast;    // fast attack, medium release
    Follower attackSlow;    // slower attack, same release
    Follower sustainShort;  // very fast attack, short release
    Follower sustainLong;   // very fast attack, long release
    Svf bandFilter;
    float gain = 1.0f;      // smoothed transient gain
    double sampleRate = 48000.0;

    ~Focus() override = default;
    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

private:
    struct CallSettings;

    void gainRun (const float* left, const float* right, int n, const CallSettings& settings, float* gains) noexcept;
    static void outputRun (float* channel, int n, const float* gains, const CallSettings& settings) noexcept;
};
} // namespace veltra::dsp
