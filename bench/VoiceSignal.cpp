/*
 * Builds the test signals for the processor benchmark: either a synthetic voice or a WAV file read
 * from disk. The synthetic voice is made one sample at a time. A phase accumulator fires a unit
 * pulse once per pitch period, and a little seeded noise is added. The sum drives three resonators
 * that are tuned to a vowel's formants, and their weighted outputs are shaped by a phrase
 * envelope. The same sample is written to both channels, and the whole buffer is scaled at the end
 * to a fixed peak.
 */
#include "VoiceSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// Two-pole resonator. The pole radius r comes from the bandwidth, and b0 = 1 - r keeps the gain
// near the peak roughly level.
struct Resonator
{
    double b0 = 0, a1 = 0, a2 = 0, y1 = 0, y2 = 0;

    // Worked example at 48 kHz with a bandwidth of 60 Hz: r = exp(-pi*60/48000) ≈ 0.99608, which
    // gives b0 ≈ 0.0039.
    void set (double freq, double bandwidth, double rate)
    {
        const double r = std::exp (-juce::MathConstants<double>::pi * bandwidth / rate);
        a1 = -2.0 * r * std::cos (2.0 * juce::MathConstants<double>::pi * freq / rate);
        a2 = r * r;
        b0 = 1.0 - r;
    }

    // Only the coefficients change in set, while y1 and y2 carry over, so retuning mid-signal does
    // not restart the filter.
    double process (double x)
    {
        const double y = b0 * x - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Formants of the vowels a, e, i, o, u (Hz).
constexpr double vowels[5][3] = { { 800, 1150, 2900 }, { 400, 1600, 2700 }, { 300, 2300, 3000 },
                                  { 450, 800, 2830 }, { 325, 700, 2530 } };
} // namespace

juce::AudioBuffer<float> makeVoiceSignal (double rate, double seconds)
{
    const int n = (int) (rate * seconds);
    juce::AudioBuffer<float> out (2, n);
    Resonator formants[3];
    double phase = 0.0;
    // The fixed seed makes every run produce the same noise, so rows can be compared between runs.
    juce::Random random (1234);

    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // Phrases of 1.6 s sung, 0.4 s rest.
        const double inPhrase = std::fmod (t, 2.0);
        // inPhrase runs over [0, 2). The ramp min(distance to an edge, 1.6 - inPhrase) * 20
        // reaches 1 after 50 ms, so inPhrase = 0.025 gives 0.5.
        const double envelope = inPhrase < 1.6 ? std::min (1.0, std::min (inPhrase, 1.6 - inPhrase) * 20.0) : 0.0;
        const int vowel = (int) (t / 0.4) % 5;
        // The coefficients are refreshed every 256 samples, not every sample.
        if (i % 256 == 0)
            for (int f = 0; f < 3; ++f)
                formants[f].set (vowels[vowel][f], 60.0 + 40.0 * f, rate);

        // The pitch is 196 Hz with a ±1.2 % vibrato at 5.5 Hz.
        const double pitch = 196.0 * (1.0 + 0.012 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t));
        phase += pitch / rate;
        double pulse = 0.0;
        if (phase >= 1.0)
        {
            phase -= 1.0;
            pulse = 1.0;
        }
        const double excitation = pulse + 0.01 * random.nextFloat();
        double y = 0.0;
        for (int f = 0; f < 3; ++f)
            y += formants[f].process (excitation) * (f == 0 ? 1.0 : 0.6 / f);
        const float s = (float) (y * envelope * 0.5);
        out.setSample (0, i, s);
        out.setSample (1, i, s);
    }

    // The buffer is normalised to a peak of 0.5, measured on channel 0 since both channels match.
    // The floor of 0.001 avoids dividing by zero for an empty or silent buffer.
    out.applyGain (0.5f / std::max (0.001f, out.getMagnitude (0, 0, n)));
    return out;
}

juce::AudioBuffer<float> loadWav (const juce::File& file, double& sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // If the file cannot be opened as WAV, the function returns an empty buffer and sampleRate is
    // left untouched. The caller treats zero samples as failure.
    if (reader == nullptr)
        return {};
    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> out (2, (int) reader->lengthInSamples);
    reader->read (&out, 0, out.getNumSamples(), 0, true, true);
    return out;
}
