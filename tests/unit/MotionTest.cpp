#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace veltra::test;
using veltra::dsp::BlockContext;
using veltra::dsp::Motion;

namespace
{
enum Shapes { Sine = 0, Triangle = 1, Square = 2, Ramp = 3, Steps = 4 };

constexpr double fs = 48000.0;

// Synced rate value that rounds to cycle-length index i (3 = 1 beat, 5 = 1/8, 7 = 1/16, 9 = 1/32).
float rateForIndex (int i) { return (float) i / 9.0f; }

void setAlternatingSteps (Motion& m)
{
    for (int s = 0; s < Motion::numSteps; ++s)
        m.params[Motion::firstStep + s] = (s % 2 == 0) ? 1.0f : 0.0f;
}

// A steady signal of 1 on both channels, which comes out as the gains themselves.
Stereo ones (size_t n) { return Stereo (n, 1.0f); }

// Sample indices where the signal crosses the threshold.
std::vector<long> crossings (const std::vector<float>& v, float threshold)
{
    std::vector<long> out;
    for (size_t i = 1; i < v.size(); ++i)
        if ((v[i - 1] < threshold) != (v[i] < threshold))
            out.push_back ((long) i);
    return out;
}

// Starts the phase a fraction of a sample before a step edge, so no edge falls on a sample exactly.
void prepareModule (Motion& m)
{
    setParams (m, veltra::ModuleId::Motion, Column::defaults);
    m.prepare (fs, 512);
    m.lfoPhase = 1.0e-4;
}
} // namespace

struct StepLengthCase
{
    int rateIndex;
    float swing;
    double evenSteps, oddSteps; // samples at 120 bpm
};

class MotionStepLength : public ::testing::TestWithParam<StepLengthCase> {};

TEST_P (MotionStepLength, StepsLastTheirNoteValueWithSwing)
{
    const auto c = GetParam();
    Motion m;
    prepareModule (m);
    setAlternatingSteps (m);
    m.params[Motion::rate] = rateForIndex (c.rateIndex);
    m.params[Motion::depth] = 1.0f;
    m.params[Motion::smoothing] = 0.0f;
    m.params[Motion::swing] = c.swing;

    Stereo s = ones ((size_t) (6.2 * (c.evenSteps + c.oddSteps)));
    process (m, s, fs);

    const auto edges = crossings (s.left, 0.5f);
    ASSERT_GE (edges.size(), 8u);
    // Edges alternate: falling (end of an on step), rising (end of an off step).
    for (size_t e = 1; e < edges.size(); ++e)
    {
        const bool offInterval = s.left[(size_t) edges[e - 1]] < 0.5f; // fell at e-1: an odd (off) step follows
        const double expected = offInterval ? c.oddSteps : c.evenSteps;
        EXPECT_NEAR ((double) (edges[e] - edges[e - 1]), expected, 2.0) << "edge " << e;
    }
    EXPECT_EQ (s.right, s.left);
}

INSTANTIATE_TEST_SUITE_P (Cases, MotionStepLength, ::testing::Values (
    StepLengthCase { 3, 0.0f, 24000.0, 24000.0 },   // 1/4
    StepLengthCase { 5, 0.0f, 12000.0, 12000.0 },   // 1/8
    StepLengthCase { 7, 0.0f, 6000.0, 6000.0 },     // 1/16
    StepLengthCase { 9, 0.0f, 3000.0, 3000.0 },     // 1/32
    StepLengthCase { 9, 0.25f, 3495.0, 2505.0 },
    StepLengthCase { 9, 0.5f, 3990.0, 2010.0 }));   // even steps 1.33 cycles, odd 0.67

struct StepCase
{
    double ppq;
    int rateIndex;
    int numSamples;
    int expectedStep;
};

class MotionCurrentStep : public ::testing::TestWithParam<StepCase> {};

TEST_P (MotionCurrentStep, FollowsHostPositionAndWraps)
{
    const auto c = GetParam();
    Motion m;
    prepareModule (m);
    m.params[Motion::rate] = rateForIndex (c.rateIndex);

    std::vector<float> l ((size_t) std::max (c.numSamples, 1), 0.5f), r = l;
    BlockContext ctx;
    ctx.sampleRate = fs;
    ctx.bpm = 120.0;
    ctx.isPlaying = true;
    ctx.ppqPosition = c.ppq;
    ctx.numSamples = c.numSamples;
    m.process (l.data(), r.data(), ctx);
    EXPECT_EQ (m.currentStep, c.expectedStep);
}

INSTANTIATE_TEST_SUITE_P (Cases, MotionCurrentStep, ::testing::Values (
    StepCase { 0.0, 3, 64, 0 },
    StepCase { 5.5, 3, 64, 5 },
    StepCase { 17.0, 3, 64, 1 },
    StepCase { 1.0, 7, 64, 4 },      // four sixteenths per beat
    StepCase { 3.9, 7, 0, 15 },      // an empty block still records the step
    StepCase { -0.5, 3, 64, 15 },
    StepCase { -3.0, 3, 64, 13 },
    StepCase { -16.25, 3, 64, 15 },
    StepCase { -0.1, 7, 64, 15 }));

TEST (Motion, FreeRunningStepAdvancesAcrossBlocks)
{
    Motion m;
    prepareModule (m);
    m.params[Motion::rate] = rateForIndex (9); // 3000 samples per step
    Stereo s = ones (3000 * 5 + 100);
    process (m, s, fs, 100);
    EXPECT_EQ (m.currentStep, 5);
}

struct ModeCase
{
    int mode, shape;
    float mix;
    double position; // in cycles (steps) from the start
    float left, right;
};

class MotionModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P (MotionModes, GainsAtPosition)
{
    const auto c = GetParam();
    Motion m;
    prepareModule (m);
    setAlternatingSteps (m);
    m.params[Motion::mode] = (float) c.mode;
    m.params[Motion::shape] = (float) c.shape;
    m.params[Motion::rate] = rateForIndex (3); // 24000 samples per cycle
    m.params[Motion::depth] = 0.6f;
    m.params[Motion::smoothing] = 0.0f;
    m.params[Motion::mix] = c.mix;

    Stereo s = ones ((size_t) (c.position * 24000.0) + 1);
    process (m, s, fs);
    EXPECT_NEAR (s.left.back(), c.left, 3e-3);
    EXPECT_NEAR (s.right.back(), c.right, 3e-3);
}

INSTANTIATE_TEST_SUITE_P (Cases, MotionModes, ::testing::Values (
    // pan: a value of 1 lowers the left channel, 0 the right, 0.5 both by half the depth
    ModeCase { 1, Square, 1.0f, 0.25, 0.4f, 1.0f },
    ModeCase { 1, Square, 1.0f, 0.75, 1.0f, 0.4f },
    ModeCase { 1, Triangle, 1.0f, 0.25, 0.7f, 0.7f },
    ModeCase { 1, Triangle, 1.0f, 0.5, 0.4f, 1.0f },
    ModeCase { 1, Steps, 1.0f, 0.5, 0.4f, 1.0f },
    ModeCase { 1, Steps, 1.0f, 1.5, 1.0f, 0.4f },
    // volume: both channels alike, low values pull toward 1 - depth
    ModeCase { 0, Square, 1.0f, 0.25, 1.0f, 1.0f },
    ModeCase { 0, Square, 1.0f, 0.75, 0.4f, 0.4f },
    ModeCase { 0, Square, 0.5f, 0.75, 0.7f, 0.7f },
    ModeCase { 0, Sine, 1.0f, 0.25, 1.0f, 1.0f },
    ModeCase { 0, Sine, 1.0f, 0.75, 0.4f, 0.4f },
    ModeCase { 0, Ramp, 1.0f, 0.75, 0.85f, 0.85f },
    ModeCase { 0, Steps, 1.0f, 0.5, 1.0f, 1.0f },
    ModeCase { 0, Steps, 1.0f, 1.5, 0.4f, 0.4f }));

struct WidthCase
{
    int shape;
    float width;
    long shiftSamples; // right channel leads the left by this much
};

class MotionWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P (MotionWidth, RightChannelFollowsShiftedPhase)
{
    const auto c = GetParam();
    Motion m;
    prepareModule (m); // default (irregular) pattern
    m.params[Motion::shape] = (float) c.shape;
    m.params[Motion::rate] = rateForIndex (9); // 3000 samples per step
    m.params[Motion::depth] = 1.0f;
    m.params[Motion::smoothing] = 0.0f;
    m.params[Motion::width] = c.width;

    Stereo s = ones (48000);
    process (m, s, fs);

    double maxErr = 0.0, maxDiff = 0.0;
    for (size_t n = 500; n + (size_t) c.shiftSamples < s.left.size(); ++n)
    {
        maxErr = std::max (maxErr, (double) std::abs (s.right[n] - s.left[n + (size_t) c.shiftSamples]));
        maxDiff = std::max (maxDiff, (double) std::abs (s.right[n] - s.left[n]));
    }
    EXPECT_LT (maxErr, 1e-3);
    if (c.shiftSamples == 0)
        EXPECT_EQ (s.right, s.left);
    else
        EXPECT_GT (maxDiff, 0.4);
}

INSTANTIATE_TEST_SUITE_P (Cases, MotionWidth, ::testing::Values (
    WidthCase { Steps, 0.0f, 0 },
    WidthCase { Steps, 1.0f, 3000 },     // one step later
    WidthCase { Steps, 0.5f, 1500 },
    WidthCase { Square, 0.0f, 0 },
    WidthCase { Square, 1.0f, 1500 },    // half a cycle later
    WidthCase { Triangle, 0.5f, 750 }));

TEST (Motion, PanModeIgnoresWidth)
{
    Motion m;
    prepareModule (m);
    m.params[Motion::mode] = 1.0f;
    m.params[Motion::rate] = rateForIndex (9);
    m.params[Motion::depth] = 1.0f;
    m.params[Motion::width] = 1.0f;
    Stereo s = ones (12000);
    process (m, s, fs);
    // Opposite gains: left + right is 2 - depth at every settled instant.
    for (size_t n = 2000; n < s.left.size(); n += 37)
    {
        if (std::abs (s.left[n] - std::round (s.left[n])) < 1e-3f)
        {
            EXPECT_NEAR (s.left[n] + s.right[n], 1.0f, 1e-3f) << n;
        }
    }
}

struct DepthZeroCase
{
    int mode, shape;
    float mix, width, swing;
};

class MotionDepthZero : public ::testing::TestWithParam<DepthZeroCase> {};

TEST_P (MotionDepthZero, SignalPassesUnchanged)
{
    const auto c = GetParam();
    Motion m;
    prepareModule (m);
    m.params[Motion::mode] = (float) c.mode;
    m.params[Motion::shape] = (float) c.shape;
    m.params[Motion::mix] = c.mix;
    m.params[Motion::width] = c.width;
    m.params[Motion::swing] = c.swing;
    m.params[Motion::rate] = rateForIndex (9);

    // Leave the gains somewhere else first; at depth 0 they return to 1.
    m.params[Motion::depth] = 1.0f;
    Stereo warm = ones (2000);
    process (m, warm, fs);
    m.params[Motion::depth] = 0.0f;
    Stereo settle = ones (3000);
    process (m, settle, fs);
    EXPECT_NEAR (m.gainLeft, 1.0f, 1e-5f);
    EXPECT_NEAR (m.gainRight, 1.0f, 1e-5f);

    const Stereo input = noise (6000, 1.0f, 5u);
    const Stereo s = run (m, input, fs);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        ASSERT_NEAR (s.left[i], input.left[i], 2e-5f) << i;
        ASSERT_NEAR (s.right[i], input.right[i], 2e-5f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, MotionDepthZero, ::testing::Values (
    DepthZeroCase { 0, Steps, 1.0f, 0.0f, 0.0f },
    DepthZeroCase { 0, Steps, 0.4f, 1.0f, 0.5f },
    DepthZeroCase { 1, Steps, 1.0f, 0.0f, 0.2f },
    DepthZeroCase { 0, Sine, 1.0f, 0.5f, 0.0f },
    DepthZeroCase { 1, Square, 0.7f, 0.0f, 0.0f }));

struct SmoothCase
{
    float smooth;
    double timeConstantSamples;
};

class MotionSmoothing : public ::testing::TestWithParam<SmoothCase> {};

// An off-to-on step edge rises with a one-pole time constant of (smooth^2 * 40 + 0.4) ms.
TEST_P (MotionSmoothing, EdgeRiseTimeConstant)
{
    const auto c = GetParam();
    Motion m;
    prepareModule (m);
    m.lfoPhase = 0.0;
    for (int s = 0; s < Motion::numSteps; ++s)
        m.params[Motion::firstStep + s] = 0.0f;
    m.params[Motion::firstStep + 1] = 1.0f;
    m.params[Motion::rate] = rateForIndex (3); // 24000 samples per step
    m.params[Motion::depth] = 1.0f;
    m.params[Motion::smoothing] = c.smooth;

    Stereo s = ones (36000);
    process (m, s, fs);
    ASSERT_LT (s.left[23990], 1e-3f);

    const float target = 1.0f - std::exp (-1.0f);
    size_t reached = 24000;
    while (reached < s.left.size() && s.left[reached] < target)
        ++reached;
    EXPECT_NEAR ((double) reached - 24000.0, c.timeConstantSamples, 0.02 * c.timeConstantSamples + 2.0);
}

INSTANTIATE_TEST_SUITE_P (Cases, MotionSmoothing, ::testing::Values (
    SmoothCase { 0.0f, 19.2 },      // 0.4 ms
    SmoothCase { 0.5f, 499.2 },     // 10.4 ms
    SmoothCase { 1.0f, 1939.2 }));  // 40.4 ms

TEST (Motion, ResetRestoresUnityGainButKeepsPhase)
{
    Motion m;
    prepareModule (m);
    m.params[Motion::depth] = 1.0f;
    m.params[Motion::smoothing] = 0.0f;
    m.params[Motion::rate] = rateForIndex (9);
    Stereo s = ones (3000 + 1500); // inside step 1, which is off
    process (m, s, fs);
    ASSERT_LT (m.gainLeft, 0.01f);
    const double phase = m.lfoPhase;
    m.reset();
    EXPECT_EQ (m.gainLeft, 1.0f);
    EXPECT_EQ (m.gainRight, 1.0f);
    EXPECT_EQ (m.lfoPhase, phase);
    EXPECT_EQ (m.currentStep, 1);
}
