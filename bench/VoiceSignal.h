#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A voice-like test signal: a glottal pulse train with vibrato through three vowel formants, with pauses.
juce::AudioBuffer<float> makeVoiceSignal (double sampleRate, double seconds);

// Loads a WAV file as stereo at its own rate; an empty buffer when it cannot be read.
juce::AudioBuffer<float> loadWav (const juce::File& file, double& sampleRate);
