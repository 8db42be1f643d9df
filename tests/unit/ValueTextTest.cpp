#include "processor/VeltraProcessor.h"
#include "ui/ModuleCatalogue.h"
#include "ui/ValueText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veltra;
using namespace veltra::ui;

namespace
{
class ValueText : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<VeltraProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        processor->hostBpm.store (120.0);
        processor->setParam ("dly_sync", 0.0f);
        processor->setParam ("flt_sync", 0.0f);
        processor->setParam ("mot_sync", 0.0f);
    }

    // A spec with the given format whose module has no synchronisation switch.
    static ParamSpec specWith (int format, const char* id = "x_test")
    {
        return { id, "", "", ParamKind::Float, 0.0f, 1.0f, 0.0f, 0.0f, format, nullptr };
    }

    static juce::String text (int format, float v) { return formatParamValue (*processor, specWith (format), v); }

    static juce::String textOf (const char* id, float v)
    {
        const auto* spec = findParamSpec (id);
        return spec != nullptr ? formatParamValue (*processor, *spec, v) : juce::String ("<no spec>");
    }

    static std::unique_ptr<VeltraProcessor> processor;
};

std::unique_ptr<VeltraProcessor> ValueText::processor;

juce::String u8 (const char* s) { return juce::String::fromUTF8 (s); }

struct Case { int format; float value; const char* expected; };
} // namespace

TEST_F (ValueText, EveryFormatByItsRules)
{
    const Case cases[] = {
        { Percent, 0.5f, "50%" }, { Percent, 1.0f, "100%" }, { Percent, 0.125f, "12%" }, { Percent, 2.0f, "200%" },
        { SignedPercent, 0.004f, "0%" }, { SignedPercent, -0.004f, "0%" }, { SignedPercent, 0.25f, "+25%" },
        { SignedPercent, -0.5f, "-50%" },
        { Decibels, 0.04f, "0.0 dB" }, { Decibels, 0.05f, "+0.1 dB" }, { Decibels, -0.05f, "-0.1 dB" },
        { Decibels, -6.0f, "-6.0 dB" }, { Decibels, 12.0f, "+12.0 dB" },
        { Decibels, -0.04f, "0.0 dB" }, { Decibels, -0.0f, "0.0 dB" },   // never a negative zero
        { Hertz, 440.0f, "440 Hz" }, { Hertz, 5.0f, "5.00 Hz" }, { Hertz, 12.34f, "12.3 Hz" },
        { LowCutHertz, 20.0f, "sin corte" }, { LowCutHertz, 20.5f, "sin corte" }, { LowCutHertz, 20.6f, "20.6 Hz" },
        { LowCutHertz, 150.0f, "150 Hz" },
        { HighCutHertz, 20000.0f, "sin corte" }, { HighCutHertz, 19900.0f, "sin corte" },
        { HighCutHertz, 19899.0f, "19.9 kHz" }, { HighCutHertz, 8000.0f, "8.0 kHz" },
        { Milliseconds, 12.4f, "12 ms" }, { Milliseconds, 1500.0f, "1.50 s" },
        { Seconds, 0.2f, "0.2 s" }, { Seconds, 9.96f, "10.0 s" }, { Seconds, 12.5f, "12.5 s" }, { Seconds, 20.0f, "20 s" },
        { Pan, -0.004f, "Centro" }, { Pan, -1.0f, "Izq 100" }, { Pan, 0.5f, "Der 50" },
        { Degrees, 0.5f, "90\xc2\xb0" }, { Degrees, 1.0f, "180\xc2\xb0" },
        { Plain, 0.5f, "0.50" }, { Plain, 1.234f, "1.23" }, { 99, 0.5f, "0.50" }, { -1, 2.0f, "2.00" },
        { LfoRate, 0.0f, "0.05 Hz" }, { LfoRate, 0.5f, "1.00 Hz" }, { LfoRate, 1.0f, "20.0 Hz" },
        { Warmth, 0.1f, "Limpio" }, { Warmth, 0.15f, "C\xc3\xa1lido" }, { Warmth, 0.49f, "C\xc3\xa1lido" },
        { Warmth, 0.5f, "Caliente" }, { Warmth, 0.8f, "Saturado" }, { Warmth, 1.0f, "Saturado" },
        { Bits, 16.0f, "sin efecto" }, { Bits, 15.9f, "sin efecto" }, { Bits, 15.89f, "16 bits" }, { Bits, 4.0f, "4 bits" },
        { Downsample, 0.0f, "sin efecto" }, { Downsample, 0.01f, "sin efecto" }, { Downsample, 0.02f, "48.0 kHz" },
        { Downsample, 0.5f, "8.0 kHz" }, { Downsample, 1.0f, "2.0 kHz" },
        { SmoothMs, 0.0f, "0.4 ms" }, { SmoothMs, 1.0f, "40.4 ms" },
        { SpeedWords, 0.2f, "R\xc3\xa1pida" }, { SpeedWords, 0.33f, "Media" }, { SpeedWords, 0.66f, "Lenta" },
        { EnvSpeedMs, 0.0f, "30 ms" }, { EnvSpeedMs, 1.0f, "630 ms" },
        { MasterLowCut, 0.0f, "sin corte" }, { MasterLowCut, 0.001f, "sin corte" }, { MasterLowCut, 1.0f, "600 Hz" },
        { MasterHighCut, 0.001f, "sin corte" }, { MasterHighCut, 0.5f, "6.3 kHz" }, { MasterHighCut, 1.0f, "2.0 kHz" },
        { Tilt, 0.5f, "+3.0" }, { Tilt, -1.0f, "-6.0" }, { Tilt, 1.0f, "+6.0" }, { Tilt, 0.0f, "0.0" },
        { Tilt, -0.001f, "0.0" },   // rounds to zero: no negative zero
    };

    for (const auto& c : cases)
        EXPECT_EQ (text (c.format, c.value), u8 (c.expected)) << "format " << c.format << ", value " << c.value;
}

TEST (ValueTextNumbers, HertzAndMillisecondsAtTheirBoundaries)
{
    const std::pair<float, const char*> hz[] = {
        { 9.996f, "10.00 Hz" }, { 99.96f, "100.0 Hz" }, { 999.6f, "1000 Hz" }, { 1000.0f, "1.0 kHz" },
        { 12000.0f, "12.0 kHz" }, { 0.05f, "0.05 Hz" }, { 100.0f, "100 Hz" },
    };
    for (const auto& [v, expected] : hz)
        EXPECT_EQ (formatHz (v), expected) << v;

    const std::pair<float, const char*> ms[] = {
        { 999.6f, "1000 ms" }, { 1000.0f, "1.00 s" }, { 2500.0f, "2.50 s" }, { 0.4f, "0 ms" }, { 375.0f, "375 ms" },
    };
    for (const auto& [v, expected] : ms)
        EXPECT_EQ (formatMs (v), expected) << v;

    EXPECT_EQ (formatSignedPercent (-0.25f), "-25%");
    EXPECT_EQ (mixColour (juce::Colours::black, juce::Colours::white, 2.0f), juce::Colours::white);
    EXPECT_EQ (mixColour (juce::Colours::black, juce::Colours::white, -1.0f), juce::Colours::black);
}

TEST_F (ValueText, SynchronisedRatesUseNoteNames)
{
    processor->setParam ("flt_sync", 1.0f);
    const std::pair<float, const char*> synced[] = {
        { 0.0f, "2 compases" }, { 1.0f / 9.0f, "1 comp\xc3\xa1s" }, { 0.5f, "1/4 T" }, { 7.0f / 9.0f, "1/16" },
        { 1.0f, "1/32" },
    };
    for (const auto& [v, expected] : synced)
        EXPECT_EQ (textOf ("flt_rate", v), u8 (expected)) << v;

    // Each module reads its own switch.
    EXPECT_EQ (textOf ("mot_rate", 0.5f), "1.00 Hz");
    processor->setParam ("mot_sync", 1.0f);
    EXPECT_EQ (textOf ("mot_rate", 0.5f), "1/4 T");

    processor->setParam ("flt_sync", 0.0f);
    EXPECT_EQ (textOf ("flt_rate", 0.5f), "1.00 Hz");

    // No "_" in the ID, or no such switch: free-running.
    EXPECT_EQ (formatParamValue (*processor, specWith (LfoRate, "rate"), 1.0f), "20.0 Hz");
}

TEST_F (ValueText, DelayTimesFollowNoteAndTempo)
{
    processor->setParam ("dly_ms", 375.0f);
    EXPECT_EQ (textOf ("dly_ms", 100.0f), "375 ms");   // the shown time is the Delay's, not the value passed
    EXPECT_EQ (textOf ("dly_ratio", 0.5f), "188 ms");
    EXPECT_NEAR (currentDelayMs (*processor), 375.0f, 1.0e-3f);

    processor->setParam ("dly_sync", 1.0f);
    processor->setParam ("dly_note", 2.0f);   // 1/8
    EXPECT_EQ (textOf ("dly_ms", 375.0f), "250 ms");
    EXPECT_EQ (textOf ("dly_ratio", 0.5f), "125 ms");

    processor->setParam ("dly_note", 0.0f);   // 1/2
    processor->hostBpm.store (20.0);          // read as 30
    EXPECT_EQ (textOf ("dly_ms", 375.0f), "4.00 s");
    EXPECT_NEAR (currentDelayMs (*processor), 4000.0f, 1.0e-2f);

    // Another millisecond parameter shows its own value.
    EXPECT_EQ (formatParamValue (*processor, specWith (Milliseconds, "rev_pre"), 40.0f), "40 ms");
}

TEST_F (ValueText, TableFormatsOfRealParameters)
{
    EXPECT_EQ (textOf ("m_color", -0.001f), "0.0");
    EXPECT_EQ (textOf ("m_vol", -0.04f), "0.0 dB");
    EXPECT_EQ (textOf ("noi_bits", 16.0f), "sin efecto");
    EXPECT_EQ (textOf ("noi_rate", 0.0f), "sin efecto");
    EXPECT_EQ (textOf ("m_low", 0.0f), "sin corte");
    EXPECT_EQ (textOf ("m_high", 0.0f), "sin corte");
    EXPECT_EQ (textOf ("foc_speed", 0.5f), "Media");
}
