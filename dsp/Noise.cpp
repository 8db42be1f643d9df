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

// The texture's sound, in the units where it is used.
constexpr double wowHz = 0.55;
constexpr double flutterHz = 7.5;               // every flutter cycle runs this fast, give or take...
constexpr double flutterJitterHz = 2.0;         // ...up to this much, drawn anew at each cycle
constexpr float flutterDepthMs = 0.22f;         // half the swing of each wobble at its full amount
constexpr float wowDepthMs = 1.8f;
constexpr float leastDelaySamples = 1.5f;       // the wobble delay with both sines at their lowest
constexpr float wobbleFrom = 0.001f;            // a wow or flutter amount above this delays the signal
constexpr float rumbleKeep = 0.97f, rumbleTake = 0.03f;   // the rumble: the shared noise through a one-pole
constexpr float clicksPerSecond = 55.0f;        // at full vinyl; the rate goes with the amount squared
constexpr float bigClickChance = 0.08f, bigClickFactor = 2.5f;
constexpr float clickLevelRange = 0.5f, clickLevelLeast = 0.15f;   // a click's level: least + range × draw
constexpr float clickDecay = 0.55f;             // of a click's level, per sample
constexpr float clickGain = 0.35f;              // times the vinyl amount
constexpr float clickLowCutHz = 1200.0f;
constexpr float vinylRumbleInNoise = 2.0f, vinylNoiseInNoise = 0.6f;   // the vinyl's noise source
constexpr float rumbleGain = 0.02f;             // the vinyl's rumble in the output, times the vinyl amount
constexpr float hissLowCutHz = 600.0f, hissHighCutHz = 7000.0f;
constexpr float tapeHissLowCutHz = 2500.0f, tapeHissHighCutHz = 14000.0f;
constexpr float hissGain = 0.05f, radioHissGain = 0.09f;   // times the hiss amount squared
constexpr float radioLowCutHz = 380.0f, radioHighCutHz = 3200.0f, radioGain = 1.4f;
constexpr float followGain = 6.0f;              // the voice's envelope times this, held to 1, scales the noise
constexpr float noReductionBits = 15.9f;        // bit depths from here up are not reduced
constexpr float holdFromRate = 0.01f;           // rate amounts above this hold samples...
constexpr float holdRange = 23.0f;              // ...for 1 + trunc(holdRange × rate²) samples
constexpr float toneLeastHz = 5.0f;

// Samples worked per pass; the passes keep their per-sample values in arrays of this length.
constexpr int runLength = 32;

float unitDraw (XorShift32& g) noexcept { return (g.nextBipolar() + 1.0f) * 0.5f; }

void setPair (OnePole (&pair)[2], float cornerHz, float fs) noexcept
{
    const float c = OnePole::coefficientFor (std::min (cornerHz, 0.49f * fs), fs);
    pair[0].coefficient = pair[1].coefficient = c;
}

// What a call works with, fixed for the call.
struct Settings
{
    float vinylAmount, wowAmount, flutterAmount, hissGain, clickProbability, quantSteps, msToSamples, wet, dry;
    int holdLength;
    bool isVinyl, isRadio, modulated, followOn, stereoOn;
};

// Working copies of the filters for a call, so that the stores to the output and the wow lines cannot make
// the compiler reload their states at every sample.
struct Filters
{
    OnePole tone[2], hissLow[2], hissHigh[2], radioLow[2], radioHigh[2], click[2];

    explicit Filters (const Noise& n) noexcept
        : tone { n.toneFilters[0], n.toneFilters[1] }, hissLow { n.hissLowCut[0], n.hissLowCut[1] },
          hissHigh { n.hissHighCut[0], n.hissHighCut[1] }, radioLow { n.radioLowCut[0], n.radioLowCut[1] },
          radioHigh { n.radioHighCut[0], n.radioHighCut[1] }, click { n.clickFilters[0], n.clickFilters[1] }
    {
    }

    void storeInto (Noise& n) const noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            n.toneFilters[ch] = tone[ch];
            n.hissLowCut[ch] = hissLow[ch];
            n.hissHighCut[ch] = hissHigh[ch];
            n.radioLowCut[ch] = radioLow[ch];
            n.radioHighCut[ch] = radioHigh[ch];
            n.clickFilters[ch] = click[ch];
        }
    }
};

// A run's phases and random values, and the wobble's read of every sample.
struct Run
{
    float flutterAngles[runLength] = {}, wowAngles[runLength] = {};   // finite past the run's end too
    float rumbles[runLength], noises[2][runLength], clicks[2][runLength];
    int wholeDelays[runLength];
    float weights[4][runLength];
};

// The run's phases and every random draw, in the generator's order of the single steps: the flutter
// jitter, the shared draw (the mono noise and the rumble's source), then per channel the noise draw, the
// click draws and the click's sign.
forcedinline void drawRun (Noise& noise, const Settings& s, Run& run, double wowStep, double& flutterStep,
                           int n) noexcept
{
    XorShift32& random = noise.randomState;
    for (int k = 0; k < n; ++k)
    {
        advanceCycle (noise.wowPhase, wowStep);
        noise.flutterPhase += flutterStep;
        if (noise.flutterPhase > 1.0)
        {
            noise.flutterPhase -= 1.0;
            noise.flutterJitter = random.nextBipolar();
            flutterStep = (flutterJitterHz * noise.flutterJitter + flutterHz) / noise.sampleRate;
        }
        run.flutterAngles[k] = twoPi * (float) noise.flutterPhase;
        run.wowAngles[k] = twoPi * (float) noise.wowPhase;

        const float shared = random.nextBipolar();
        noise.rumble = noise.rumble * rumbleKeep + shared * rumbleTake;
        run.rumbles[k] = noise.rumble;

        for (int ch = 0; ch < 2; ++ch)
        {
            run.noises[ch][k] = s.stereoOn ? random.nextBipolar() : shared;

            float& level = noise.clickLevels[ch];
            if (s.vinylAmount > 0.0f && (s.stereoOn || ch == 0) && s.clickProbability > unitDraw (random))
            {
                const float factor = unitDraw (random) < bigClickChance ? bigClickFactor : 1.0f;
                level = (unitDraw (random) * clickLevelRange + clickLevelLeast) * factor;
            }
            if (! s.stereoOn && ch == 1)
                level = noise.clickLevels[0];

            // The sign of a bipolar draw, +1 above 0, else -1 (the draw is above 0 exactly when its 24 bits
            // exceed 2^23); formed from the bits, since a branch on a coin toss mispredicts.
            const uint32_t signBit = (uint32_t) ((random.next() & 0xFFFFFFu) <= 0x800000u) << 31;
            run.clicks[ch][k] = floatOf ((int32_t) ((uint32_t) bitsOf (level) ^ signBit));
            level *= clickDecay;
        }
    }
}

// The wobble delay of every sample of the run, from its two sines, as whole samples and cubic weights
// (both channels read their lines at the same delay). Over the whole run whatever its length, so that the
// compiler can work four samples at a time.
forcedinline void wobbleReads (const Settings& s, Run& run, int lineMask) noexcept
{
    float delays[runLength];
    for (int k = 0; k < runLength; ++k)
        delays[k] = (s.flutterAmount * flutterDepthMs * (poly::sinRadians (run.flutterAngles[k]) + 1.0f)
                     + s.wowAmount * wowDepthMs * (poly::sinRadians (run.wowAngles[k]) + 1.0f))
                        * s.msToSamples
                    + leastDelaySamples;

    for (int k = 0; k < runLength; ++k)
    {
        const float d = CubicWeights::clampedDelay (delays[k], lineMask);
        run.wholeDelays[k] = (int) d;
        CubicWeights::weightsAt (d - (float) run.wholeDelays[k], run.weights[0][k], run.weights[1][k],
                                 run.weights[2][k], run.weights[3][k]);
    }
}

// The signal path of the run, sample by sample: follower, wobble, radio band, hold, bit reduction, then
// hiss, clicks and rumble added and the tone filter.
forcedinline void signalRun (Noise& noise, const Settings& s, const Run& run, Filters& f, float* const (&channels)[2],
                             int start, int n) noexcept
{
    const int lineMask = noise.wowLines[0].mask;   // both lines have the same size and write index
    for (int k = 0; k < n; ++k)
    {
        const int i = start + k;
        const float rumbleNow = run.rumbles[k];

        float follower = 1.0f;
        if (s.followOn)
        {
            const float x = std::abs ((channels[0][i] + channels[1][i]) * 0.5f);
            const float a = x > noise.envelope ? noise.attackCoeff : noise.releaseCoeff;
            noise.envelope = (1.0f - a) * x + a * noise.envelope;
            follower = std::clamp (followGain * noise.envelope, 0.0f, 1.0f);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            const float v = channels[ch][i];

            DelayLine& line = noise.wowLines[ch];
            line.write (v);
            float b = v;
            if (s.modulated)
            {
                const float* buf = line.buffer.data();
                const int at = line.writeIndex - run.wholeDelays[k];
                b = CubicWeights::weighted (run.weights[0][k], run.weights[1][k], run.weights[2][k], run.weights[3][k],
                                            buf[at & lineMask], buf[(at - 1) & lineMask], buf[(at - 2) & lineMask],
                                            buf[(at - 3) & lineMask]);
            }

            if (s.isRadio)
            {
                const float lowCut = b - f.radioLow[ch].process (b);
                b = f.radioHigh[ch].process (lowCut) * radioGain;
            }

            if (s.holdLength > 1)
            {
                // Ends the hold once the counter reaches or passes its length, so a shorter length set
                // mid-hold cannot leave the counter running past it.
                if (ch == 0 && ++noise.holdCounter >= s.holdLength)
                    noise.holdCounter = 0;
                if (noise.holdCounter == 0)
                    noise.heldSamples[ch] = b;
                b = noise.heldSamples[ch];
            }

            if (s.quantSteps > 0.0f)
                b = std::round (b * s.quantSteps) / s.quantSteps;

            float source = run.noises[ch][k];
            if (s.isVinyl)
                source = vinylRumbleInNoise * rumbleNow + vinylNoiseInNoise * source;
            const float hissBand = source - f.hissLow[ch].process (source);
            const float hiss = s.hissGain * f.hissHigh[ch].process (hissBand);

            float c = run.clicks[ch][k];
            c = (c - f.click[ch].process (c)) * s.vinylAmount * clickGain;

            const float rumbleTerm = s.isVinyl ? s.vinylAmount * rumbleNow * rumbleGain : 0.0f;

            const float y = f.tone[ch].process ((c + hiss + rumbleTerm) * follower + b);
            channels[ch][i] = v * s.dry + y * s.wet;
        }
    }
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
    const bool isTape = typeIndex == tapeType;

    Settings s;
    s.isVinyl = typeIndex == vinylType;
    s.isRadio = typeIndex == radioType;
    s.vinylAmount = params[vinyl];
    s.wowAmount = params[wow];
    s.flutterAmount = params[flutter];
    s.wet = params[mix];
    s.dry = 1.0f - s.wet;
    s.followOn = isOn (params[follow]);
    s.stereoOn = isOn (params[stereo]);
    s.quantSteps = params[bits] < noReductionBits ? std::pow (2.0f, params[bits] - 1.0f) : 0.0f;
    const float rateAmount = params[rateReduction];
    s.holdLength = rateAmount > holdFromRate ? 1 + (int) (holdRange * rateAmount * rateAmount) : 1;
    s.clickProbability = s.vinylAmount * s.vinylAmount * clicksPerSecond / fs;
    s.modulated = s.wowAmount > wobbleFrom || s.flutterAmount > wobbleFrom;
    s.hissGain = params[hiss] * params[hiss] * (s.isRadio ? radioHissGain : hissGain);
    s.msToSamples = 0.001f * fs;

    setPair (toneFilters, std::max (params[toneHz], toneLeastHz), fs);
    setPair (hissLowCut, isTape ? tapeHissLowCutHz : hissLowCutHz, fs);
    setPair (hissHighCut, isTape ? tapeHissHighCutHz : hissHighCutHz, fs);
    setPair (radioLowCut, radioLowCutHz, fs);
    setPair (radioHighCut, radioHighCutHz, fs);
    setPair (clickFilters, clickLowCutHz, fs);

    // The phase steps change only when the jitter does, so the divisions are done then, not per sample.
    const double wowStep = wowHz / sampleRate;
    double flutterStep = (flutterJitterHz * flutterJitter + flutterHz) / sampleRate;

    // Each run of samples goes in three passes: the phases and every random draw; the two wobble sines of
    // the whole run, side by side; the signal path. No draw depends on the signal, so the sequence and every
    // value stay as one pass would give them.
    Filters filters (*this);
    Run run;
    float* const channels[2] = { left, right };
    for (int start = 0; start < numSamples; start += runLength)
    {
        const int n = std::min (runLength, numSamples - start);
        drawRun (*this, s, run, wowStep, flutterStep, n);
        wobbleReads (s, run, wowLines[0].mask);
        signalRun (*this, s, run, filters, channels, start, n);
    }
    filters.storeInto (*this);

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
