#include "Saturate.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
// saturateCurve (x, type, bias) over x[0..n) in place, with its constant term F(b) taken once.
template <int type>
void curveRun (float* x, size_t n, float bias) noexcept
{
    const float b = 0.6f * bias;
    const float atBias = saturateShape<type> (b);
    if constexpr (type == 0)
    {
        // The clamp and the rational as two passes: in one loop the compiler keeps the division
        // behind a branch and leaves the loop unvectorised.
        for (size_t i = 0; i < n; ++i)
            x[i] = tubeClamp (x[i] + b);
        for (size_t i = 0; i < n; ++i)
            x[i] = tubeRational (x[i]) - atBias;
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
            x[i] = saturateShape<type> (x[i] + b) - atBias;
    }
}

void saturateRun (float* x, size_t n, int type, float bias) noexcept
{
    if (type == 0)
        curveRun<0> (x, n, bias);
    else if (type == 1)
        curveRun<1> (x, n, bias);
    else
        curveRun<2> (x, n, bias);
}
} // namespace

void Saturate::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    const int blockSize = std::max (maxBlockSize, 1);
    oversampler.initProcessing ((size_t) blockSize);
    wetBuffer.setSize (2, blockSize);
    reset();
}

void Saturate::reset()
{
    oversampler.reset();
    for (int ch = 0; ch < 2; ++ch)
    {
        lowCutFilters[ch].reset();
        toneFilters[ch].reset();
        highCutFilters[ch].reset();
    }
}

void Saturate::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;

    Settings s;
    s.type = roundChoice (params[curveType]);
    s.driveGain = std::pow (10.0f, params[drive] * 26.0f * 0.05f);
    s.autoGainFactor = isOn (params[autoGain]) ? std::pow (s.driveGain, -0.62f) * (s.type == 1 ? 0.8f : 1.0f) : 1.0f;
    s.outGain = std::pow (10.0f, params[outDb] * 0.05f);

    const float lowCut = OnePole::coefficientForHeld (params[lowCutHz], fs);
    const float highCut = OnePole::coefficientForHeld (params[highCutHz], fs);
    const float toneSplit = OnePole::coefficientForHeld (std::min (0.49f * fs, 900.0f), fs);
    for (int ch = 0; ch < 2; ++ch)
    {
        lowCutFilters[ch].coefficient = lowCut;
        highCutFilters[ch].coefficient = highCut;
        toneFilters[ch].coefficient = toneSplit;
    }

    s.highGain = 1.0f + 0.7f * params[tone];
    s.lowGain = 1.0f - 0.45f * params[tone];
    s.wetDry = params[mix];
    s.lowCutOn = params[lowCutHz] > 21.0f;
    s.highCutOn = params[highCutHz] < 19900.0f;
    s.hq = isOn (params[highQuality]);

    // The processor never hands more than the prepared size; larger calls are split so the
    // wet copy and the oversampler are never overrun.
    const int capacity = wetBuffer.getNumSamples();
    if (capacity > 0)
        for (int done = 0; done < ctx.numSamples; done += capacity)
            processChunk (left + done, right + done, std::min (capacity, ctx.numSamples - done), s);

    updateLevel (left, right, ctx.numSamples);
}

void Saturate::processChunk (float* left, float* right, int numSamples, const Settings& s) noexcept
{
    float* const io[2] = { left, right };
    float* const wet[2] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1) };

    // Wet copy; left and right stay as the dry signal.
    for (int ch = 0; ch < 2; ++ch)
        std::copy (io[ch], io[ch] + numSamples, wet[ch]);

    for (int ch = 0; ch < 2; ++ch)
    {
        OnePole& lowCut = lowCutFilters[ch];
        float* w = wet[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            float x = w[i];
            if (s.lowCutOn)
                x -= lowCut.process (x);
            w[i] = x * s.driveGain;
        }
    }

    const float curveBias = params[bias];
    if (s.hq)
    {
        juce::dsp::AudioBlock<float> block (wetBuffer.getArrayOfWritePointers(), 2, 0, (size_t) numSamples);
        auto up = oversampler.processSamplesUp (block);
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
            saturateRun (up.getChannelPointer (ch), up.getNumSamples(), s.type, curveBias);
        oversampler.processSamplesDown (block);
    }
    else
    {
        for (int ch = 0; ch < 2; ++ch)
            saturateRun (wet[ch], (size_t) numSamples, s.type, curveBias);
    }

    const float wetGain = s.outGain * s.autoGainFactor * s.wetDry;
    const float dryGain = 1.0f - s.wetDry;
    const bool tape = s.type == 1;
    for (int ch = 0; ch < 2; ++ch)
    {
        OnePole& toneSplit = toneFilters[ch];
        OnePole& highCut = highCutFilters[ch];
        const float* w = wet[ch];
        float* out = io[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const float lp = toneSplit.process (w[i]);
            float t = s.highGain * (w[i] - lp) + s.lowGain * lp;
            if (tape)
                t = 0.85f * t + 0.15f * lp;
            if (s.highCutOn)
                t = highCut.process (t);
            out[i] = dryGain * out[i] + t * wetGain;
        }
    }
}
} // namespace veltra::dsp
