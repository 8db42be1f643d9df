#pragma once

#include "DspRoutines.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace veltra::dsp
{
// Drive stage with three curves (tube, tape, hard), a low cut before the curve, a tilt tone and a
// high cut after it, automatic gain compensation, output level and dry/wet mix. The high-quality
// mode runs the curve at twice the rate.
//
// params: 0 type, 1 drive, 2 bias, 3 tone, 4 out (dB), 5 mix, 6 low cut (Hz), 7 high cut (Hz),
//         8 hq, 9 auto gain.
struct Saturate : Module
{
    juce::dsp::Oversampling<float> oversampler { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                 true, false };
    OnePole lowCutFilters[2];
    OnePole toneFilters[2];
    OnePole highCutFilters[2];
    juce::AudioBuffer<float> wetBuffer;
    double sampleRate = 48000.0;

    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

private:
    struct Settings
    {
        int type;
        float drive, autoGain, outGain, highGain, lowGain, mix;
        bool lowCutOn, highCutOn, hq;
    };

    void processChunk (float* left, float* right, int numSamples, const Settings& s) noexcept;
};
} // namespace veltra::dsp
