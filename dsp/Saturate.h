#pragma once

#include "DspRoutines.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace veltra::dsp
{
// Drive stage with three curves (tube, tape, hard), a low cut before the curve, a tilt tone and a
// high cut after it, automatic gain compensation, output level and dry/wet mix. The high-quality
// mode runs the curve at twice the rate.
struct Saturate : Module
{
    // Places in `params`: the "sat_" parameters in table order (checked by ParamIndexTest).
    enum Param : int
    {
        curveType,    // choice tube, tape, hard
        drive,        // input gain 0..1 for 0..26 dB
        bias,         // asymmetry of the curve, 0..1
        tone,         // tilt, -1 darker .. +1 brighter
        outDb,        // wet output level, -12..12 dB
        mix,          // dry/wet, 0..1
        lowCutHz,     // before the curve; off at 21 Hz and below
        highCutHz,    // after the curve; off at 19900 Hz and above
        highQuality,  // switch: curve at twice the rate
        autoGain,     // switch: automatic gain compensation
        numParams
    };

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
        float driveGain, autoGainFactor, outGain, highGain, lowGain, wetDry;
        bool lowCutOn, highCutOn, hq;
    };

    void processChunk (float* left, float* right, int numSamples, const Settings& s) noexcept;
};
} // namespace veltra::dsp
