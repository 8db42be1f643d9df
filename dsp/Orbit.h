#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Chorus of two to four voices per channel: taps of one delay line swept by a shared sine LFO,
// spread across the stereo field, summed, tone-filtered and fed back.
struct Orbit : Module
{
    // Positions in params, in parameter-table order ("orb_voices" .. "orb_vint").
    enum Param : int
    {
        voices,        // 0..2: two, three or four voices
        rateHz,
        depth,         // 0..1: sweep up to 6.5 ms
        delayMs,       // base delay
        feedbackGain,  // 0..0.7
        width,         // 0..1: spread of the voices and the right channel's LFO offset
        toneHz,
        mix,
        vintage,
        numParams
    };

    DelayLine lines[2];
    OnePole toneFilters[2];
    float feedback[2] = { 0.0f, 0.0f };  // last wet sample of each channel
    double sampleRate = 48000.0;
    double modPhase = 0.0;               // LFO phase in cycles; survives reset

    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

private:
    static constexpr int maxVoices = 4;
    struct ChannelSettings;

    void setChannels (ChannelSettings (&settings)[2], int numVoices) const noexcept;
    template <int numVoices>
    void runChannel (int channel, float* io, int length, const float* lfoSin, const float* lfoCos,
                     const ChannelSettings& settings) noexcept;
};
} // namespace veltra::dsp
