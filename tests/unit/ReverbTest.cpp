#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace veltra::test;
using veltra::dsp::BlockContext;
using veltra::dsp::Reverb;

namespace
{
std::unique_ptr<Reverb> makeReverb (double sampleRate = 48000.0)
{
    auto r = std::make_unique<Reverb>();
    setParams (*r, veltra::ModuleId::Reverb, Column::defaults);
    r->prepare (sampleRate, 512);
    return r;
}

// Runs s through the reverb in place, at the reverb's own rate.
void run (Reverb& rev, Stereo& s, int block = 512)
{
    Transport calls;
    calls.block = block;
    process (rev, s, rev.sampleRate, calls);
}

double energy (const Stereo& s, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to; ++i)
        e += (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
    return e;
}

// Two cascaded one-pole low-passes: the tail's highest octaves fade faster by design (damping,
// interpolated reads), so decay is judged on the body of the sound.
Stereo lowPassed (const Stereo& in, double cornerHz, double sampleRate)
{
    const double a = 1.0 - std::exp (-2.0 * 3.141592653589793 * cornerHz / sampleRate);
    Stereo out (in.left.size());
    double l1 = 0, l2 = 0, r1 = 0, r2 = 0;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        l1 += (in.left[i] - l1) * a;
        l2 += (l1 - l2) * a;
        r1 += (in.right[i] - r1) * a;
        r2 += (r1 - r2) * a;
        out.left[i] = (float) l2;
        out.right[i] = (float) r2;
    }
    return out;
}

// RT60 from the Schroeder energy decay curve, extrapolated from its -5..-25 dB span.
double measureRt60 (const Stereo& ir, double sampleRate)
{
    const size_t n = ir.left.size();
    std::vector<double> edc (n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
        edc[i] = edc[i + 1] + (double) ir.left[i] * ir.left[i] + (double) ir.right[i] * ir.right[i];

    const double total = edc[0];
    size_t t5 = 0, t25 = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double db = 10.0 * std::log10 (edc[i] / total + 1e-30);
        if (t5 == 0 && db <= -5.0)
            t5 = i;
        if (db <= -25.0)
        {
            t25 = i;
            break;
        }
    }
    if (t25 == 0)
        return -1.0;
    return 3.0 * (double) (t25 - t5) / sampleRate;
}
} // namespace

struct MixCase
{
    float mix;
    bool sendMode;
    float dry, wet;
};

class ReverbMix : public ::testing::TestWithParam<MixCase> {};

// Output must be dry * input + wet * (the wet-only output of the same input).
TEST_P (ReverbMix, DryAndWetGainsFollowMix)
{
    const auto c = GetParam();
    const auto input = noise (9600, 0.5f);

    auto reference = makeReverb();
    reference->params[Reverb::mix] = 1.0f;
    Stereo wetOnly = input;
    run (*reference, wetOnly);

    auto rev = makeReverb();
    rev->sendMode = c.sendMode;
    rev->params[Reverb::mix] = c.mix;
    Stereo out = input;
    run (*rev, out);

    double maxErr = 0.0;
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        maxErr = std::max (maxErr, (double) std::abs (out.left[i] - (c.dry * input.left[i] + c.wet * wetOnly.left[i])));
        maxErr = std::max (maxErr, (double) std::abs (out.right[i] - (c.dry * input.right[i] + c.wet * wetOnly.right[i])));
    }
    EXPECT_LT (maxErr, 1e-5);
    EXPECT_GT (energy (wetOnly, 4800, 9600), 1.0); // the reference really has a tail
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbMix, ::testing::Values (
    MixCase { 0.0f,  false, 1.0f, 0.0f },
    MixCase { 0.25f, false, 1.0f, 0.5f },
    MixCase { 0.5f,  false, 1.0f, 1.0f },
    MixCase { 0.75f, false, 0.5f, 1.0f },
    MixCase { 1.0f,  false, 0.0f, 1.0f },
    MixCase { 0.0f,  true,  1.0f, 0.0f },
    MixCase { 0.3f,  true,  1.0f, 0.3f },
    MixCase { 1.0f,  true,  1.0f, 1.0f }));

struct DecayCase
{
    int type;
    float decay;
    double expectedRt60;
};

class ReverbDecay : public ::testing::TestWithParam<DecayCase> {};

TEST_P (ReverbDecay, ImpulseResponseDecaysInSetTime)
{
    const auto c = GetParam();
    const double fs = 48000.0;
    auto rev = makeReverb (fs);
    rev->params[Reverb::spaceType] = (float) c.type;
    rev->params[Reverb::decaySeconds] = c.decay;
    rev->params[Reverb::size] = 0.5f;
    rev->params[Reverb::preDelayMs] = 0.0f;
    rev->params[Reverb::dampingHz] = 20000.0f;
    rev->params[Reverb::modulation] = 0.0f;
    rev->params[Reverb::mix] = 1.0f;

    Stereo ir ((size_t) ((c.expectedRt60 * 0.8 + 0.2) * fs));
    ir.left[0] = ir.right[0] = 1.0f;
    run (*rev, ir);

    const double rt60 = measureRt60 (lowPassed (ir, 2000.0, fs), fs);
    EXPECT_NEAR (rt60, c.expectedRt60, 0.1 * c.expectedRt60) << "decay " << c.decay << " type " << c.type;
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbDecay, ::testing::Values (
    DecayCase { 2, 0.5f, 0.5 },
    DecayCase { 2, 1.0f, 1.0 },
    DecayCase { 2, 2.5f, 2.5 },
    DecayCase { 3, 1.0f, 1.6 })); // the cosmos space stretches the decay

TEST (Reverb, FreezeHoldsTail)
{
    const double fs = 48000.0;
    auto frozen = makeReverb (fs);
    auto decaying = makeReverb (fs);
    for (auto* r : { frozen.get(), decaying.get() })
    {
        r->params[Reverb::decaySeconds] = 0.5f;
        r->params[Reverb::mix] = 1.0f;
    }

    // Excite both, then freeze one and keep feeding loud noise that must not enter.
    Stereo burst = noise (9600, 0.5f);
    Stereo burst2 = burst;
    run (*frozen, burst);
    run (*decaying, burst2);

    frozen->params[Reverb::freeze] = 1.0f;
    Stereo tailFrozen = noise (48000, 0.5f, 7);
    Stereo tailFree (48000);
    run (*frozen, tailFrozen);
    run (*decaying, tailFree);

    const Stereo body = lowPassed (tailFrozen, 2000.0, fs);
    const double early = energy (body, 4800, 9600);
    const double late = energy (body, 43200, 48000);
    EXPECT_GT (early, 1.0);
    EXPECT_GT (late, 0.7 * early);
    EXPECT_LT (late, 1.2 * early); // no growth: the input is kept out
    EXPECT_LT (energy (tailFree, 43200, 48000), 1e-6 * early);
}

struct LowCutCase
{
    float corner;
    bool filters;
};

class ReverbLowCut : public ::testing::TestWithParam<LowCutCase> {};

// A steady DC input keeps feeding the tail unless the low cut removes it.
TEST_P (ReverbLowCut, ThresholdAt21Hz)
{
    const auto c = GetParam();
    auto rev = makeReverb();
    rev->params[Reverb::lowCutHz] = c.corner;
    rev->params[Reverb::decaySeconds] = 0.2f;
    rev->params[Reverb::mix] = 1.0f;
    Stereo s (48000);
    std::fill (s.left.begin(), s.left.end(), 0.5f);
    std::fill (s.right.begin(), s.right.end(), 0.5f);
    run (*rev, s);

    double mean = 0.0;
    for (size_t i = 43200; i < 48000; ++i)
        mean += 0.5 * (s.left[i] + s.right[i]);
    mean /= 4800.0;
    if (c.filters)
        EXPECT_LT (std::abs (mean), 1e-4);
    else
        EXPECT_GT (std::abs (mean), 0.01);
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbLowCut, ::testing::Values (
    LowCutCase { 20.0f, false }, LowCutCase { 21.0f, false },
    LowCutCase { 22.0f, true }, LowCutCase { 800.0f, true }));

struct DuckCase
{
    float inputLevel;
    float expectedGain;
};

class ReverbDuck : public ::testing::TestWithParam<DuckCase> {};

// Ducking scales only the wet signal, so the ratio to an unducked twin is the duck gain.
TEST_P (ReverbDuck, SteadyInputSetsWetGain)
{
    const auto c = GetParam();
    auto ducked = makeReverb();
    auto plain = makeReverb();
    for (auto* r : { ducked.get(), plain.get() })
        r->params[Reverb::mix] = 1.0f;
    ducked->params[Reverb::ducking] = 1.0f;

    Stereo a (24000), b (24000);
    for (size_t i = 0; i < a.left.size(); ++i)
        a.left[i] = a.right[i] = b.left[i] = b.right[i] = c.inputLevel;
    run (*ducked, a);
    run (*plain, b);

    for (size_t i = 19200; i < 24000; i += 97)
    {
        if (std::abs (b.left[i]) > 1e-4f)
        {
            EXPECT_NEAR (a.left[i] / b.left[i], c.expectedGain, 2e-3) << "sample " << i;
        }
    }
    EXPECT_NEAR (ducked->duckGain, c.expectedGain, 2e-3);
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbDuck, ::testing::Values (
    DuckCase { 0.5f, 0.35f },
    DuckCase { 0.2f, 0.35f },
    DuckCase { 0.1f, 0.675f },
    DuckCase { 0.0f, 1.0f }));

TEST (Reverb, DuckingOffRestoresGainAtOnce)
{
    auto rev = makeReverb();
    rev->params[Reverb::ducking] = 1.0f;
    Stereo loud (9600);
    std::fill (loud.left.begin(), loud.left.end(), 0.5f);
    std::fill (loud.right.begin(), loud.right.end(), 0.5f);
    run (*rev, loud);
    ASSERT_LT (rev->duckGain, 0.5f);
    rev->params[Reverb::ducking] = 0.0f;
    Stereo one (1);
    run (*rev, one);
    EXPECT_EQ (rev->duckGain, 1.0f);
}

TEST (Reverb, ZeroSampleCallStillStoresTheSettings)
{
    auto rev = makeReverb();
    rev->params[Reverb::spaceType] = 1.0f; // plate: diffusion factor 0.78, damping factor 1.25
    rev->params[Reverb::diffusion] = 0.5f;
    rev->params[Reverb::dampingHz] = 4000.0f;
    rev->params[Reverb::lowCutHz] = 300.0f;

    BlockContext ctx;
    ctx.numSamples = 0;
    rev->process (nullptr, nullptr, ctx);

    EXPECT_FLOAT_EQ (rev->diffusersLeft[0].gain, 0.39f);
    EXPECT_FLOAT_EQ (rev->diffusersRight[3].gain, 0.39f);
    EXPECT_NEAR (rev->dampingFilters[5].coefficient, 1.0f - std::exp (-2.0f * 3.1415927f * 5000.0f / 48000.0f), 1e-6f);
    EXPECT_NEAR (rev->lowCutFilters[1].coefficient, 1.0f - std::exp (-2.0f * 3.1415927f * 300.0f / 48000.0f), 1e-6f);
}

struct TypeClampCase
{
    float value;
    int sameAs;
};

class ReverbTypeRange : public ::testing::TestWithParam<TypeClampCase> {};

// Out-of-range types behave as the nearest end of the list (scale and factors alike).
TEST_P (ReverbTypeRange, OutOfRangeTypeUsesNearestEnd)
{
    const auto c = GetParam();
    const auto input = noise (6000, 0.5f);

    auto expectedRev = makeReverb();
    expectedRev->params[Reverb::spaceType] = (float) c.sameAs;
    expectedRev->params[Reverb::mix] = 1.0f;
    Stereo expected = input;
    run (*expectedRev, expected);

    auto rev = makeReverb();
    rev->params[Reverb::spaceType] = c.value;
    rev->params[Reverb::mix] = 1.0f;
    Stereo out = input;
    run (*rev, out);

    EXPECT_EQ (out.left, expected.left);
    EXPECT_EQ (out.right, expected.right);
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbTypeRange, ::testing::Values (
    TypeClampCase { 4.0f, 3 }, TypeClampCase { 1.0e9f, 3 }, TypeClampCase { 3.4f, 3 },
    TypeClampCase { -1.0f, 0 }, TypeClampCase { -1.0e9f, 0 }, TypeClampCase { std::nanf (""), 0 }));

// The routine built for AVX2 and FMA against the baseline one: the same samples, bit for bit, at the
// settings that stress the network most (frozen, deep modulation, the largest space, send mode, odd rates
// and call sizes).
struct RoutineCase
{
    double sampleRate;
    float type, size, mod, freeze;
    bool sendMode;
    int blockSize;
};

class ReverbRoutines : public ::testing::TestWithParam<RoutineCase>
{
};

TEST_P (ReverbRoutines, WideRegisterRoutineGivesTheBaselineSamples)
{
    const auto& c = GetParam();
    if (Reverb::fastestChunkRoutine() == Reverb::baselineChunkRoutine())
        GTEST_SKIP() << "this processor runs the baseline routine only";

    std::unique_ptr<Reverb> revs[2] = { makeReverb (c.sampleRate), makeReverb (c.sampleRate) };
    revs[0]->runChunks = Reverb::baselineChunkRoutine();
    revs[1]->runChunks = Reverb::fastestChunkRoutine();
    Stereo out[2] = { noise ((size_t) c.sampleRate, 0.5f, 11), noise ((size_t) c.sampleRate, 0.5f, 11) };
    for (int i = 0; i < 2; ++i)
    {
        auto& rev = *revs[i];
        rev.sendMode = c.sendMode;
        rev.params[Reverb::spaceType] = c.type;
        rev.params[Reverb::size] = c.size;
        rev.params[Reverb::modulation] = c.mod;
        rev.params[Reverb::decaySeconds] = 20.0f;
        rev.params[Reverb::lowCutHz] = 120.0f;
        rev.params[Reverb::ducking] = 1.0f;
        // Half the input runs into the network, then it is frozen (or left to ring) for the other half.
        const size_t half = out[i].left.size() / 2;
        Stereo first (half), second (out[i].left.size() - half);
        std::copy (out[i].left.begin(), out[i].left.begin() + (long) half, first.left.begin());
        std::copy (out[i].right.begin(), out[i].right.begin() + (long) half, first.right.begin());
        run (rev, first, c.blockSize);
        rev.params[Reverb::freeze] = c.freeze;
        run (rev, second, c.blockSize);
        std::copy (first.left.begin(), first.left.end(), out[i].left.begin());
        std::copy (first.right.begin(), first.right.end(), out[i].right.begin());
        std::copy (second.left.begin(), second.left.end(), out[i].left.begin() + (long) half);
        std::copy (second.right.begin(), second.right.end(), out[i].right.begin() + (long) half);
    }

    for (size_t i = 0; i < out[0].left.size(); ++i)
    {
        ASSERT_EQ (out[0].left[i], out[1].left[i]) << "left " << i;
        ASSERT_EQ (out[0].right[i], out[1].right[i]) << "right " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbRoutines, ::testing::Values (
    RoutineCase { 48000.0, 3.0f, 1.0f, 2.0f, 1.0f, false, 512 },
    RoutineCase { 48000.0, 0.0f, 0.0f, 1.0f, 0.0f, true, 512 },
    RoutineCase { 44100.0, 2.0f, 0.62f, 2.0f, 1.0f, false, 333 },
    RoutineCase { 96000.0, 1.0f, 0.8f, 0.0f, 0.0f, false, 64 },
    RoutineCase { 22050.0, 3.0f, 0.1f, 2.0f, 0.0f, true, 1000 }));
