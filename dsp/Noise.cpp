// Float-to-integer conversions here never raise a trap anyone reads, and saying so lets GCC work the
// wobble sines four samples at a time (it keeps the same IEEE operations, so the same values).
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC optimize ("no-trapping-math")
#endif

#include "Noise.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veltra::dsp
{
namespace
{
enum NoiseType { vinylType = 0, tapeType = 1, radioType = 2 };

float unitDraw (XorShift32& g) noexcept { return (g.nextBipolar() + 1.0f) * 0.5f; }

void setPair (OnePole (&pair)[2], float cornerHz, float fs) noexcept
{
    const float c = OnePole::coefficientFor (std::min (cornerHz, 0.49f * fs), fs);
    pair[0].coefficient = pair[1].coefficient = c;
}
} // namespace

void Noise::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    const float fs = (float) sampleRate;
    for (auto& line : wowLines)
        line.allocate ((int) (0.02 * sampleRate));
    attackCoeff = std::exp (-1.0f / (0.005f * fs));
    releaseCoeff = std::exp (-1.0f / (0.25f * fs));
    reset();
}

void Noise::reset()
{
    for (auto& line : wowLines)
        line.clear();
    for (auto* pair : { toneFilters, hissLowCut, hissHighCut, radioLowCut, radioHighCut, clickFilters })
        pair[0].reset(), pair[1].reset();
    envelope = 0.0f;
    clickLevels[0] = clickLevels[1] = 0.0f;
    // A held sample is signal state too: a non-finite one left here would outlive the reset.
    heldSamples[0] = heldSamples[1] = 0.0f;
}

void Noise::process (float* left, float* right, const BlockContext& ctx)
{
    const int numSamples = ctx.numSamples;
    const float fs = (float) sampleRate;

    const int typeIndex = roundChoice (params[noiseType]);
    const float vinylAmount = params[vinyl];
    const float hissAmount = params[hiss];
    const float wowAmount = params[wow];
    const float flutterAmount = params[flutter];
    const float bitDepth = params[bits];
    const float rateAmount = params[rateReduction];
    const float wet = params[mix];
    const float dry = 1.0f - wet;
    const bool followOn = isOn (params[follow]);
    const bool stereoOn = isOn (params[stereo]);

    const bool isVinyl = typeIndex == vinylType;
    const bool isTape = typeIndex == tapeType;
    const bool isRadio = typeIndex == radioType;

    setPair (toneFilters, std::max (params[toneHz], 5.0f), fs);
    setPair (hissLowCut, isTape ? 2500.0f : 600.0f, fs);
    setPair (hissHighCut, isTape ? 14000.0f : 7000.0f, fs);
    setPair (radioLowCut, 380.0f, fs);
    setPair (radioHighCut, 3200.0f, fs);
    setPair (clickFilters, 1200.0f, fs);

    const float quantSteps = bitDepth < 15.9f ? std::pow (2.0f, bitDepth - 1.0f) : 0.0f;
    const int holdLength = rateAmount > 0.01f ? 1 + (int) (23.0f * rateAmount * rateAmount) : 1;
    const float clickProbability = vinylAmount * vinylAmount * 55.0f / fs;
    const bool modulated = wowAmount > 0.001f || flutterAmount > 0.001f;
    const float hissGain = hissAmount * hissAmount * (isRadio ? 0.09f : 0.05f);
    const float msToSamples = 0.001f * fs;

    float* const channels[2] = { left, right };

    // The phase steps change only when the jitter does, so the divisions are done then, not per sample.
    const double wowStep = 0.55 / sampleRate;
    double flutterStep = (2.0 * flutterJitter + 7.5) / sampleRate;

    // Each run of samples goes in three passes: first the phases and every random draw, in the
    // generator's order (the flutter jitter, the shared draw, then per channel the noise draw, the click
    // draws and the click sign); then the two wobble sines of the whole run, side by side; then the
    // signal path. No draw depends on the signal, so the sequence and every value stay as one pass
    // would give them.
    // Working copies of the filters, so that the stores to the output and the wow lines cannot make
    // the compiler reload their states at every sample.
    OnePole tone[2] = { toneFilters[0], toneFilters[1] };
    OnePole hissLow[2] = { hissLowCut[0], hissLowCut[1] };
    OnePole hissHigh[2] = { hissHighCut[0], hissHighCut[1] };
    OnePole radioLow[2] = { radioLowCut[0], radioLowCut[1] };
    OnePole radioHigh[2] = { radioHighCut[0], radioHighCut[1] };
    OnePole clickFilter[2] = { clickFilters[0], clickFilters[1] };

    constexpr int runLength = 32;
    float flutterAngles[runLength] = {}, wowAngles[runLength] = {}, delays[runLength];
    float rumbles[runLength], noises[2][runLength], clicks[2][runLength];
    int wholeDelays[runLength];
    float weights[4][runLength];
    const int lineMask = wowLines[0].mask;   // both lines have the same size and write index

    for (int start = 0; start < numSamples; start += runLength)
    {
        const int n = std::min (runLength, numSamples - start);

        for (int k = 0; k < n; ++k)
        {
            advanceCycle (wowPhase, wowStep);
            flutterPhase += flutterStep;
            if (flutterPhase > 1.0)
            {
                flutterPhase -= 1.0;
                flutterJitter = randomState.nextBipolar();
                flutterStep = (2.0 * flutterJitter + 7.5) / sampleRate;
            }
            flutterAngles[k] = twoPi * (float) flutterPhase;
            wowAngles[k] = twoPi * (float) wowPhase;

            const float shared = randomState.nextBipolar();
            rumble = rumble * 0.97f + shared * 0.03f;
            rumbles[k] = rumble;

            for (int ch = 0; ch < 2; ++ch)
            {
                noises[ch][k] = stereoOn ? randomState.nextBipolar() : shared;

                if (vinylAmount > 0.0f && (stereoOn || ch == 0))
                {
                    const float u1 = unitDraw (randomState);
                    if (clickProbability > u1)
                    {
                        const float u2 = unitDraw (randomState);
                        const float factor = u2 < 0.08f ? 2.5f : 1.0f;
                        const float u3 = unitDraw (randomState);
                        clickLevels[ch] = (u3 * 0.5f + 0.15f) * factor;
                    }
                }
                if (! stereoOn && ch == 1)
                    clickLevels[1] = clickLevels[0];

                // The sign of a bipolar draw, +1 above 0, else -1 (the draw is above 0 exactly when its
                // 24 bits exceed 2^23); formed from the bits, since a branch on a coin toss mispredicts.
                const uint32_t signBit = (uint32_t) ((randomState.next() & 0xFFFFFFu) <= 0x800000u) << 31;
                clicks[ch][k] = floatOf ((int32_t) ((uint32_t) bitsOf (clickLevels[ch]) ^ signBit));
                clickLevels[ch] *= 0.55f;
            }
        }

        // Over the whole run whatever its length (the angles past it are stale but finite), so the
        // compiler can work four samples at a time.
        for (int k = 0; k < runLength; ++k)
            delays[k] = (flutterAmount * 0.22f * (poly::sinRadians (flutterAngles[k]) + 1.0f)
                         + wowAmount * 1.8f * (poly::sinRadians (wowAngles[k]) + 1.0f))
                            * msToSamples
                        + 1.5f;

        // Both channels read their line at the same delay, so one set of cubic weights serves the pair.
        for (int k = 0; k < runLength; ++k)
        {
            const float d = CubicWeights::clampedDelay (delays[k], lineMask);
            wholeDelays[k] = (int) d;
            CubicWeights::weightsAt (d - (float) wholeDelays[k], weights[0][k], weights[1][k], weights[2][k], weights[3][k]);
        }

        for (int k = 0; k < n; ++k)
        {
            const int i = start + k;
            const float rumbleNow = rumbles[k];

            float follower = 1.0f;
            if (followOn)
            {
                const float x = std::abs ((left[i] + right[i]) * 0.5f);
                const float a = x > envelope ? attackCoeff : releaseCoeff;
                envelope = (1.0f - a) * x + a * envelope;
                follower = std::clamp (6.0f * envelope, 0.0f, 1.0f);
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                const float v = channels[ch][i];

                DelayLine& line = wowLines[ch];
                line.write (v);
                float b = v;
                if (modulated)
                {
                    const float* buf = line.buffer.data();
                    const int at = line.writeIndex - wholeDelays[k];
                    b = CubicWeights::weighted (weights[0][k], weights[1][k], weights[2][k], weights[3][k],
                                                buf[at & lineMask], buf[(at - 1) & lineMask],
                                                buf[(at - 2) & lineMask], buf[(at - 3) & lineMask]);
                }

                if (isRadio)
                {
                    const float lowCut = b - radioLow[ch].process (b);
                    b = radioHigh[ch].process (lowCut) * 1.4f;
                }

                if (holdLength > 1)
                {
                    // Ends the hold once the counter reaches or passes its length, so a shorter
                    // length set mid-hold cannot leave the counter running past it.
                    if (ch == 0 && ++holdCounter >= holdLength)
                        holdCounter = 0;
                    if (holdCounter == 0)
                        heldSamples[ch] = b;
                    b = heldSamples[ch];
                }

                if (quantSteps > 0.0f)
                    b = std::round (b * quantSteps) / quantSteps;

                float noise = noises[ch][k];
                if (isVinyl)
                    noise = 2.0f * rumbleNow + 0.6f * noise;

                const float hissBand = noise - hissLow[ch].process (noise);
                const float hissOut = hissGain * hissHigh[ch].process (hissBand);

                float c = clicks[ch][k];
                c = (c - clickFilter[ch].process (c)) * vinylAmount * 0.35f;

                const float r = isVinyl ? vinylAmount * rumbleNow * 0.02f : 0.0f;

                const float y = tone[ch].process ((c + hissOut + r) * follower + b);
                channels[ch][i] = v * dry + y * wet;
            }
        }
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        toneFilters[ch] = tone[ch];
        hissLowCut[ch] = hissLow[ch];
        hissHighCut[ch] = hissHigh[ch];
        radioLowCut[ch] = radioLow[ch];
        radioHighCut[ch] = radioHigh[ch];
        clickFilters[ch] = clickFilter[ch];
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
