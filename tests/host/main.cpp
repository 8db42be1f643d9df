#include "../TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // The hosted plug-in must never touch the real user's documents.
    const veltra::test::TemporaryHome home ("veltra-host-home");
    // A message manager on this thread, as a host has.
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
