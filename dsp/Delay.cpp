#include "Delay.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
enum Mode { mono = 0, stereo = 1, pingPong = 2 };

float cornerCoefficient (float hz, float fs) noexcept
{
    const float f = hz < 5.0f ? 5.0f : std::min (hz, 0.49f * fs);
    return OnePole::coefficientFor (f, fs);
}

// Soft clip of the repeats, the same rational shape as the tube curve.
float softClip (float v) noexcept
{
    v = std::clamp (v, -4.5f, 4.5f);
    return v * (v * v + 27.0f) / (9.0f * v * v + 27.0f);
}
} // namespace

void Delay::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    const float fs = (float) sampleRate;
    for (auto& line : lines)
        line.allocate ((int) (4.2 * sampleRate));
    duckAttack = std::exp (-1.0f / (4.0f * 0.001f * fs));
    duckRelease = std::exp (-1.0f / (260.0f * 0.001f * fs));
    reset();
}

void Delay::reset()
{
    for (int side = 0; side < 2; ++side)
    {
        lines[side].clear();
        toneFilters[side].reset();
        lowCutFilters[side].reset();
        reversePhases[side] = 0.0f;
        delaySamples[side] = 0.0f;
    }
    duckEnvelope = 0.0f;
    duckGain = 1.0f;
}

// Two grains half a grain apart, each read moving back one sample per sample under a half-sine window.
float Delay::reverseTap (int side) noexcept
{
    constexpr float pi = 3.1415927f;
    float& phase = reversePhases[side];
    phase += 1.0f;
    const float r = std::max (delaySamples[side], 64.0f);
    if (phase >= r)
        phase -= r;
    const float f = phase / r;
    const float g = std::fmod (f + 0.5f, 1.0f);
    const DelayLine& line = lines[side];
    return line.readCubic (2.0f * f * r + 2.0f) * std::sin (pi * f)
         + line.readCubic (2.0f * g * r + 2.0f) * std::sin (pi * g);
}

void Delay::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;
    const int mode = roundChoice (params[13]);
    const bool frozen = isOn (params[16]);
    const bool reverse = isOn (params[17]);
    const bool ducking = isOn (params[15]);

    const double seconds = isOn (params[0])
                               ? noteLengthBeats (roundChoice (params[1])) * 60.0 / std::max (ctx.bpm, 30.0)
                               : (double) params[2] * 0.001;
    const double timeLeft = std::clamp (seconds, 0.001, 2.0);
    const double timeRight = std::clamp (timeLeft * (double) params[3], 0.001, 3.0);

    const float fb = frozen ? 1.0f : std::min (params[4], 0.98f);
    const float drive = params[5] * 2.2f + 1.0f + (isOn (params[14]) ? 0.9f : 0.0f);
    const bool saturating = params[5] > 0.01f || isOn (params[14]);

    const float toneCoefficient = cornerCoefficient (params[7], fs);
    const float lowCutCoefficient = cornerCoefficient (params[8], fs);
    for (int side = 0; side < 2; ++side)
    {
        toneFilters[side].coefficient = toneCoefficient;
        lowCutFilters[side].coefficient = lowCutCoefficient;
    }

    const float targets[2] = { fs * (float) timeLeft, fs * (float) (mode == mono ? timeLeft : timeRight) };
    for (int side = 0; side < 2; ++side)
        if (delaySamples[side] <= 0.0f)
            delaySamples[side] = targets[side];

    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        const float depth = params[12] * 0.0025f * fs;
        const float wet = std::min (2.0f * params[6], 1.0f);
        const float dry = std::min (2.0f * (1.0f - params[6]), 1.0f);
        const float pan = params[10];
        const float panLeft = pan > 0.0f ? 1.0f - pan : 1.0f;
        const float panRight = pan < 0.0f ? 1.0f + pan : 1.0f;
        const double increment = (double) (params[11] / fs);
        const float inputGain = frozen ? 0.0f : 1.0f;
        const float width = params[9];

        for (int i = 0; i < numSamples; ++i)
        {
            const float xL = left[i];
            const float xR = right[i];
            const float monoIn = (xL + xR) * 0.5f;

            const float s = std::sin (6.2831855f * (float) modPhase);
            modPhase += increment;
            if (modPhase > 1.0)
                modPhase -= 1.0;

            // Both taps are read before this sample is written.
            float taps[2];
            for (int side = 0; side < 2; ++side)
            {
                delaySamples[side] += (targets[side] - delaySamples[side]) * 0.0006f;
                if (reverse)
                    taps[side] = reverseTap (side);
                else
                    taps[side] = lines[side].readCubic (delaySamples[side] + (side == 0 ? s : -s) * depth + 2.0f);
            }

            float repeats[2];
            for (int side = 0; side < 2; ++side)
            {
                if (frozen)
                {
                    repeats[side] = taps[side] * fb;
                    continue;
                }
                float y = taps[side] - lowCutFilters[side].process (taps[side]);
                y = toneFilters[side].process (y);
                if (saturating)
                    y = softClip (drive * y) / drive;
                repeats[side] = y * fb;
            }

            switch (mode)
            {
                case mono:
                    lines[0].write (monoIn * inputGain + repeats[0]);
                    lines[1].write (monoIn * inputGain + repeats[1]);
                    break;
                case stereo:
                    lines[0].write (xL * inputGain + repeats[0]);
                    lines[1].write (xR * inputGain + repeats[1]);
                    break;
                default:
                    // The voice enters on the left; each repeat crosses to the other side.
                    lines[0].write (monoIn * inputGain + repeats[1]);
                    lines[1].write (repeats[0]);
                    break;
            }

            const float a = taps[0];
            const float b = mode == mono ? taps[0] : taps[1];
            const float mid = (a + b) * 0.5f;
            const float side = (a - b) * 0.5f * width;

            if (ducking)
            {
                const float e = std::abs (monoIn);
                const float c = e > duckEnvelope ? duckAttack : duckRelease;
                duckEnvelope = (1.0f - c) * e + c * duckEnvelope;
                const float target = 1.0f - std::clamp (5.0f * duckEnvelope, 0.0f, 1.0f) * 0.7f;
                duckGain += (target - duckGain) * 0.002f;
            }
            else
            {
                duckGain = 1.0f;
            }

            left[i] = (mid + side) * panLeft * wet * duckGain + xL * dry;
            right[i] = (mid - side) * panRight * wet * duckGain + xR * dry;
        }
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
