#include "HostedPlugin.h"

using namespace veltra::host;
using Set = juce::AudioChannelSet;

namespace
{
struct AudioCase
{
    double rate;
    Set input, output;
};

// A sung-like test tone: 220 Hz with two overtones, in 250 ms phrases with short gaps.
float testSignal (int n, double rate)
{
    const double t = n / rate;
    const double phrase = std::fmod (t, 0.25);
    const double gate = phrase < 0.2 ? std::sin (juce::MathConstants<double>::pi * phrase / 0.2) : 0.0;
    const double w = juce::MathConstants<double>::twoPi * 220.0 * t;
    return (float) (0.3 * gate * (std::sin (w) + 0.4 * std::sin (2.0 * w) + 0.2 * std::sin (3.0 * w)));
}
} // namespace

class HostAudio : public ::testing::TestWithParam<AudioCase> {};

TEST_P (HostAudio, FewSecondsGiveFiniteAudibleBoundedOutput)
{
    const auto& c = GetParam();
    const int blockSize = 512;
    const int total = (int) (2.0 * c.rate);

    auto plugin = createInstance (c.rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.input);
    layout.outputBuses.add (c.output);
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (c.rate, blockSize);

    const int inChannels = c.input.size(), outChannels = c.output.size();
    juce::AudioBuffer<float> buffer (juce::jmax (inChannels, outChannels), blockSize);
    juce::MidiBuffer midi;
    std::vector<double> energy ((size_t) outChannels, 0.0);
    float peak = 0.0f;
    bool finite = true;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        for (int ch = 0; ch < inChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, testSignal (start + i, c.rate) * (ch == 0 ? 1.0f : 0.8f));

        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < outChannels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float s = buffer.getSample (ch, i);
                finite = finite && std::isfinite (s);
                peak = std::max (peak, std::abs (s));
                if (start + i >= total / 2)
                    energy[(size_t) ch] += (double) s * s;
            }
    }
    plugin->releaseResources();

    EXPECT_TRUE (finite);
    EXPECT_LT (peak, 1.0f);
    for (int ch = 0; ch < outChannels; ++ch)
        EXPECT_GT (std::sqrt (energy[(size_t) ch] / (total - total / 2)), 1.0e-3) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, HostAudio,
    ::testing::Values (AudioCase { 44100.0, Set::stereo(), Set::stereo() },
                       AudioCase { 48000.0, Set::stereo(), Set::stereo() },
                       AudioCase { 96000.0, Set::stereo(), Set::stereo() },
                       AudioCase { 48000.0, Set::mono(), Set::mono() },
                       AudioCase { 44100.0, Set::mono(), Set::stereo() }),
    [] (const ::testing::TestParamInfo<AudioCase>& param)
    {
        return (juce::String ((int) param.param.rate) + "_" + juce::String (param.param.input.size()) + "in"
               + juce::String (param.param.output.size()) + "out").toStdString();
    });
