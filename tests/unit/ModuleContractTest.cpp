// What every effect module promises through the Module interface, checked over all ten from one table:
// a reset forgets the signal (the state that runs on by design is named per module), silence stays silent,
// a mix of 0 passes the input bit for bit, an empty call only lets the level fall, every extreme of the
// parameter table stays finite and bounded at every common rate without allocating, the feedback loops stay
// bounded over a long run, and the output does not depend on how the processor cuts the host's blocks.
// What is particular to one module is in its own file.

#include "AllocationCounter.h"
#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Delay.h"
#include "dsp/Filter.h"
#include "dsp/Focus.h"
#include "dsp/Motion.h"
#include "dsp/Noise.h"
#include "dsp/Nova.h"
#include "dsp/Orbit.h"
#include "dsp/Reverb.h"
#include "dsp/Saturate.h"
#include "dsp/Warp.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace veltra;
using namespace veltra::test;

namespace
{
constexpr int maxBlock = 512;
const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

struct ModuleRow
{
    const char* name;
    int id;   // ModuleId
    std::function<std::unique_ptr<dsp::Module>()> make;
    int mixParam;

    // What keeps running across a reset by design, and the settings under which it cannot be heard, so
    // that a reset module must answer exactly like a freshly prepared one.
    const char* keptAcrossReset;
    std::vector<Setting> keptInaudible;

    // Settings under which silence in gives silence out (Noise's textures sound without a voice).
    std::vector<Setting> silentWhen;

    // The peak that no table extreme may pass on the loud test signal (peaks of 4): about four times the
    // loudest the table gives, far below what a runaway loop reaches.
    float extremePeak;
    // Settings besides the defaults over which each end is tried alone.
    std::vector<std::vector<Setting>> extremeBases;

    // The settings with the most loop gain, and the peak that 30 s of noise at 1.0 must stay below
    // (about twice what the module gives); no settings for a module without a feedback path.
    std::vector<Setting> fullFeedback;
    float fullFeedbackPeak;

    // Why the output depends on the call size by design; nullptr where it must not.
    const char* callSizeMatters;
};

void PrintTo (const ModuleRow& row, std::ostream* os) { *os << row.name; }

template <typename M>
std::function<std::unique_ptr<dsp::Module>()> maker()
{
    return [] { return std::make_unique<M>(); };
}

using dsp::Delay, dsp::Filter, dsp::Focus, dsp::Motion, dsp::Noise, dsp::Nova, dsp::Orbit, dsp::Reverb,
      dsp::Saturate, dsp::Warp;

// Per module: its name, id, class and mix; what runs on across a reset and the settings that keep it out of
// hearing; the settings for silence; the extremes' peak and further bases; the full-feedback settings and
// their peak; and why the call size matters, where it does.
const ModuleRow modules[] = {
    { "Saturate", ModuleId::Saturate, maker<Saturate>(), Saturate::mix,
      "nothing", {},
      {}, 100.0f, {},
      {}, 0.0f,
      nullptr },
    { "Orbit", ModuleId::Orbit, maker<Orbit>(), Orbit::mix,
      "the LFO phase", { { Orbit::depth, 0.0f } },
      {}, 40.0f, {},
      // All voices at full level: the largest loop gain.
      { { Orbit::feedbackGain, 0.7f }, { Orbit::voices, 2.0f }, { Orbit::width, 0.0f }, { Orbit::toneHz, 20000.0f },
        { Orbit::mix, 1.0f }, { Orbit::depth, 1.0f }, { Orbit::rateHz, 5.0f }, { Orbit::delayMs, 30.0f } }, 8.0f,
      nullptr },
    { "Warp", ModuleId::Warp, maker<Warp>(), Warp::mix,
      "the LFO phase", { { Warp::depth, 0.0f } },
      {}, 64.0f, {},
      // The phaser: its resonance is held by no clamp.
      { { Warp::mode, 0.0f }, { Warp::stages, 2.0f }, { Warp::feedbackGain, 0.95f }, { Warp::depth, 1.0f },
        { Warp::rateHz, 8.0f }, { Warp::centre, 1.0f }, { Warp::width, 1.0f }, { Warp::mix, 1.0f },
        { Warp::invert, 1.0f } }, 20.0f,
      nullptr },
    { "Delay", ModuleId::Delay, maker<Delay>(), Delay::mix,
      "the modulation phase", { { Delay::modDepth, 0.0f } },
      // The repeats of the test signal's clicks pile up at the longest feedback; each end also over a long
      // reversed echo and over a frozen one.
      {}, 256.0f,
      { { { Delay::sync, 0.0f }, { Delay::timeMs, 2000.0f }, { Delay::ratio, 1.5f }, { Delay::reverse, 1.0f } },
        { { Delay::sync, 0.0f }, { Delay::timeMs, 30.0f }, { Delay::freeze, 1.0f } } },
      { { Delay::feedback, 1.0f }, { Delay::sync, 0.0f }, { Delay::timeMs, 30.0f }, { Delay::toneHz, 20000.0f },
        { Delay::lowCutHz, 20.0f }, { Delay::saturate, 0.0f }, { Delay::duck, 0.0f }, { Delay::mix, 1.0f } }, 4.0f,
      nullptr },
    { "Reverb", ModuleId::Reverb, maker<Reverb>(), Reverb::mix,
      "the modulation phases", { { Reverb::modulation, 0.0f } },
      {}, 20.0f, {},
      { { Reverb::decaySeconds, 20.0f }, { Reverb::spaceType, 3.0f }, { Reverb::size, 1.0f },
        { Reverb::dampingHz, 20000.0f }, { Reverb::diffusion, 1.0f }, { Reverb::modulation, 2.0f },
        { Reverb::mix, 1.0f } }, 5.0f,
      nullptr },
    { "Nova", ModuleId::Nova, maker<Nova>(), Nova::mix,
      "the random generator of the grain offsets", { { Nova::randomness, 0.0f } },
      {}, 20.0f, {},
      // Climbing two octaves a trip with the shortest, most random grains.
      { { Nova::feedback, 0.95f }, { Nova::interval, 3.0f }, { Nova::tailOnly, 0.0f }, { Nova::grainMs, 20.0f },
        { Nova::randomness, 1.0f }, { Nova::diffusion, 1.0f }, { Nova::lowCutHz, 20.0f },
        { Nova::toneHz, 20000.0f }, { Nova::width, 1.0f }, { Nova::mix, 0.5f } }, 4.0f,
      nullptr },
    { "Filter", ModuleId::Filter, maker<Filter>(), Filter::mix,
      "the LFO phase and the random shape's values; a playing host sets the phase of a synced LFO",
      { { Filter::lfoSync, 1.0f }, { Filter::lfoShape, 0.0f } },
      {}, 100.0f, {},
      // Full resonance swept by the fastest LFO and the envelope.
      { { Filter::resonance, 1.0f }, { Filter::lfoDepth, 1.0f }, { Filter::lfoSync, 0.0f }, { Filter::lfoRate, 1.0f },
        { Filter::envAmount, 1.0f }, { Filter::envSpeed, 0.0f }, { Filter::cutoffHz, 2000.0f } }, 20.0f,
      "the LFO and the envelope move the cutoff in pieces of 16 samples counted from the start of each call" },
    { "Motion", ModuleId::Motion, maker<Motion>(), Motion::mix,
      "the LFO phase and the current step; a playing host sets the phase of a synced LFO", { { Motion::sync, 1.0f } },
      // Its gains never pass 1.
      {}, 4.0f, {},
      {}, 0.0f,
      nullptr },
    { "Focus", ModuleId::Focus, maker<Focus>(), Focus::mix,
      "nothing", {},
      // 12 dB of output and 18 dB of attack on the clicks.
      {}, 500.0f, {},
      {}, 0.0f,
      nullptr },
    { "Noise", ModuleId::Noise, maker<Noise>(), Noise::mix,
      "the random generator, the wow and flutter phases and the hold counter",
      { { Noise::vinyl, 0.0f }, { Noise::hiss, 0.0f }, { Noise::wow, 0.0f }, { Noise::flutter, 0.0f },
        { Noise::rateReduction, 0.0f } },
      { { Noise::vinyl, 0.0f }, { Noise::hiss, 0.0f } }, 16.0f, {},
      {}, 0.0f,
      nullptr },
};

// A module's params as one set of values.
using Values = std::vector<float>;

struct NamedValues
{
    std::string what;
    Values values;
};

Values tableValues (int id, Column column)
{
    Values v;
    for (const auto* row : moduleRows (id))
        v.push_back (valueIn (*row, column));
    return v;
}

// Every value a choice or a switch can take; the two ends of any other range.
std::vector<float> valuesToTry (const ParamSpec& row)
{
    if (row.kind == ParamKind::Choice || row.kind == ParamKind::Bool)
    {
        std::vector<float> all;
        for (float v = row.minValue; v <= row.maxValue; v += 1.0f)
            all.push_back (v);
        return all;
    }
    return { row.minValue, row.maxValue };
}

// The defaults, all minima and all maxima, each with every choice and switch at each of its values.
std::vector<NamedValues> columnsAndChoices (int id)
{
    const auto rows = moduleRows (id);
    std::vector<NamedValues> cases;
    for (auto [column, name] : { std::pair { Column::defaults, "defaults" }, std::pair { Column::minima, "minima" },
                                 std::pair { Column::maxima, "maxima" } })
    {
        const Values base = tableValues (id, column);
        cases.push_back ({ name, base });
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k]->kind == ParamKind::Choice || rows[k]->kind == ParamKind::Bool)
                for (float v : valuesToTry (*rows[k]))
                    if (v != base[k])
                    {
                        Values changed = base;
                        changed[k] = v;
                        cases.push_back ({ std::string (name) + ", " + rows[k]->id + " " + std::to_string ((int) v),
                                           changed });
                    }
    }
    return cases;
}

// Each parameter alone at either end, on top of a base.
void addEachEndAlone (std::vector<NamedValues>& cases, int id, const Values& base, const std::string& baseName)
{
    const auto rows = moduleRows (id);
    for (size_t k = 0; k < rows.size(); ++k)
        for (auto column : { Column::minima, Column::maxima })
        {
            Values changed = base;
            changed[k] = valueIn (*rows[k], column);
            cases.push_back ({ baseName + ", " + rows[k]->id + (column == Column::minima ? " min" : " max"), changed });
        }
}

// Mixtures of the ends: all of them where there are at most 4096, else 256 picked by a fixed hash.
std::vector<NamedValues> mixedEnds (int id)
{
    const auto rows = moduleRows (id);
    std::vector<std::vector<float>> choices;
    double total = 1.0;
    for (const auto* row : rows)
    {
        choices.push_back (valuesToTry (*row));
        total *= (double) choices.back().size();
    }

    const bool everyOne = total <= 4096.0;
    const uint32_t count = everyOne ? (uint32_t) total : 256u;
    std::vector<NamedValues> cases;
    for (uint32_t c = 0; c < count; ++c)
    {
        Values v (rows.size());
        uint32_t rest = c, hash = c * 2654435761u + 12345u;
        for (size_t k = 0; k < rows.size(); ++k)
        {
            const auto n = (uint32_t) choices[k].size();
            if (everyOne)
            {
                v[k] = choices[k][rest % n];
                rest /= n;
            }
            else
            {
                hash ^= hash << 13;
                hash ^= hash >> 17;
                hash ^= hash << 5;
                v[k] = choices[k][(hash >> 8) % n];
            }
        }
        cases.push_back ({ "mixture " + std::to_string (c), v });
    }
    return cases;
}

void setValues (dsp::Module& m, const Values& values) { std::copy (values.begin(), values.end(), m.params); }

// The module's settings changed and the module reset, as the processor leaves it between two uses.
void resetTo (dsp::Module& m, const Values& values)
{
    setValues (m, values);
    m.reset();
}

std::unique_ptr<dsp::Module> prepared (const ModuleRow& row, const Values& values, double rate)
{
    auto m = row.make();
    setValues (*m, values);
    m->prepare (rate, maxBlock);
    return m;
}

Values withSettings (Values values, const std::vector<Setting>& settings)
{
    for (const auto& s : settings)
        values[(size_t) s.param] = s.value;
    return values;
}

// The contract's host: playing from the top of the song at 120 bpm.
Transport host (int block = maxBlock)
{
    Transport t;
    t.block = block;
    t.playing = true;
    return t;
}

// Loud noise with a burst of non-finite samples in its middle, as a broken plug-in before ours might send:
// the processor resets every module after such a piece.
Stereo noiseWithNonFiniteBurst (size_t n)
{
    Stereo s = noise (n, 1.0f, 99u);
    for (size_t i = n / 2; i < n / 2 + 40; ++i)
    {
        s.left[i] = std::numeric_limits<float>::quiet_NaN();
        s.right[i] = i % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return s;
}

// Loud noise with hot one-sample clicks, to drive the loops hard.
Stereo loudNoiseWithClicks (size_t n)
{
    Stereo s = noise (n, 1.0f, 31u);
    for (size_t i = 0; i < n; i += 256)
        s.left[i] = s.right[i] = 4.0f;
    return s;
}

// Hot bursts over a quiet bed on the left and lone clicks in digital silence on the right, to throw the
// envelope followers and detectors between their ends.
Stereo burstsOverQuiet (size_t n)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = (i % 256 < 8 ? 4.0f : 0.02f) * (float) std::sin (0.37 * (double) i);
        s.right[i] = i % 64 < 2 ? -3.0f : 0.0f;
    }
    return s;
}

// What a reset module hears next: a voice, then its tail in silence.
Stereo voiceThenSilence (double rate)
{
    Stereo s = noise ((size_t) (0.1 * rate), 0.5f, 4242u);
    s.left.resize ((size_t) (0.25 * rate), 0.0f);
    s.right.resize ((size_t) (0.25 * rate), 0.0f);
    return s;
}

std::string describe (const Values& v)
{
    std::string text = "params";
    for (float x : v)
        text += " " + juce::String (x).toStdString();
    return text;
}

class ModuleContract : public ::testing::TestWithParam<ModuleRow>
{
};
} // namespace

// A module that heard a loud voice with a burst of non-finite samples at other settings answers after a
// reset exactly like a freshly prepared one, at every column and choice (with what runs on by design kept
// out of hearing). One module lives through all the cases, each heard at the previous case's settings, as
// when a user turns a module off (the processor resets it once its ramp is down), changes it and turns it
// back on.
TEST_P (ModuleContract, ResetAnswersLikeAFreshModule)
{
    const auto& row = GetParam();
    const double rate = 48000.0;
    const auto heard = noiseWithNonFiniteBurst ((size_t) (0.1 * rate));
    const auto probe = voiceThenSilence (rate);
    const auto cases = columnsAndChoices (row.id);
    auto used = prepared (row, cases.back().values, rate);
    for (const auto& c : cases)
    {
        const Values values = withSettings (c.values, row.keptInaudible);
        SCOPED_TRACE (c.what + " with " + row.keptAcrossReset + " kept: " + describe (values));

        run (*used, heard, rate, host());
        resetTo (*used, values);
        const auto answer = run (*used, probe, rate, host());

        auto fresh = prepared (row, values, rate);
        ASSERT_TRUE (allFinite (answer));
        ASSERT_TRUE (answer == run (*fresh, probe, rate, host()));
    }
}

// With what runs on by design audible: a module that heard the loud voice and one that heard silence for as
// long, at the same settings, answer alike after a reset, so nothing of the signal outlives it.
TEST_P (ModuleContract, ResetForgetsTheSignal)
{
    const auto& row = GetParam();
    const double rate = 48000.0;
    const auto heard = noiseWithNonFiniteBurst ((size_t) (0.1 * rate));
    const auto probe = voiceThenSilence (rate);
    const auto cases = columnsAndChoices (row.id);
    auto loud = prepared (row, cases.back().values, rate), quiet = prepared (row, cases.back().values, rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what + ": " + describe (c.values));
        run (*loud, heard, rate, host());
        run (*quiet, Stereo (heard.size()), rate, host());
        resetTo (*loud, c.values);
        resetTo (*quiet, c.values);

        const auto answer = run (*loud, probe, rate, host());
        ASSERT_TRUE (allFinite (answer));
        ASSERT_TRUE (answer == run (*quiet, probe, rate, host()));
    }
}

TEST_P (ModuleContract, SilenceStaysSilent)
{
    const auto& row = GetParam();
    auto m = prepared (row, tableValues (row.id, Column::defaults), 48000.0);
    for (const auto& c : columnsAndChoices (row.id))
    {
        const Values values = withSettings (c.values, row.silentWhen);
        resetTo (*m, values);
        EXPECT_TRUE (allZero (run (*m, Stereo (12000), 48000.0, host()))) << c.what;
    }
}

TEST_P (ModuleContract, MixZeroPassesTheInputBitForBit)
{
    const auto& row = GetParam();
    const auto input = noise (9600, 0.9f, 7u);
    auto cases = columnsAndChoices (row.id);
    addEachEndAlone (cases, row.id, tableValues (row.id, Column::defaults), "defaults");

    auto m = prepared (row, tableValues (row.id, Column::defaults), 48000.0);
    for (auto& c : cases)
    {
        c.values[(size_t) row.mixParam] = 0.0f;
        resetTo (*m, c.values);
        EXPECT_TRUE (run (*m, input, 48000.0, host()) == input) << c.what;
    }
}

// A call of no samples touches no sample (it gets no buffers), changes nothing that is heard afterwards and
// lets the level fall by 0.9, once per call.
TEST_P (ModuleContract, EmptyCallOnlyLetsTheLevelFall)
{
    const auto& row = GetParam();
    const double rate = 48000.0;
    const auto input = voiceThenSilence (rate);
    const Values values = tableValues (row.id, Column::defaults);
    auto m = prepared (row, values, rate), plain = prepared (row, values, rate);
    run (*m, input, rate, host());
    run (*plain, input, rate, host());

    m->level = 0.5f;
    dsp::BlockContext ctx;
    ctx.sampleRate = rate;
    ctx.isPlaying = true;
    ctx.ppqPosition = (double) input.size() / rate * ctx.bpm / 60.0;
    ctx.numSamples = 0;
    m->process (nullptr, nullptr, ctx);
    EXPECT_FLOAT_EQ (m->level, 0.45f);

    Transport next = host();
    next.ppqStart = ctx.ppqPosition;
    EXPECT_TRUE (run (*m, input, rate, next) == run (*plain, input, rate, next));
}

// The columns with every choice and each end alone, fed loud noise, then mixtures of the ends, fed bursts
// over a quiet bed, one after the other without a reset, as automation jumps between settings: nothing in
// the table may make a module blow up, and its process and reset allocate nothing.
TEST_P (ModuleContract, EveryTableExtremeStaysFiniteAndBoundedAtEveryRate)
{
    const auto& row = GetParam();
    auto longer = columnsAndChoices (row.id);
    addEachEndAlone (longer, row.id, tableValues (row.id, Column::defaults), "defaults");
    for (size_t b = 0; b < row.extremeBases.size(); ++b)
        addEachEndAlone (longer, row.id, withSettings (tableValues (row.id, Column::defaults), row.extremeBases[b]),
                         "base " + std::to_string (b + 1));
    auto mixtures = mixedEnds (row.id);

    for (const double rate : rates)
    {
        auto m = prepared (row, tableValues (row.id, Column::defaults), rate);
        {
            CountAllocations allocations;
            m->reset();
            ASSERT_EQ (allocations.count(), 0) << "reset at " << rate;
        }
        std::string before = "prepare";
        for (const auto* list : { &longer, &mixtures })
        {
            const Stereo input = list == &longer ? loudNoiseWithClicks ((size_t) (0.1 * rate)) : burstsOverQuiet (512);
            for (const auto& c : *list)
            {
                SCOPED_TRACE (c.what + " at " + std::to_string ((int) rate) + " Hz, after " + before);
                setValues (*m, c.values);
                Stereo s = input;
                CountAllocations allocations;
                process (*m, s, rate, host (list == &longer ? maxBlock : 128));
                ASSERT_EQ (allocations.count(), 0);
                ASSERT_TRUE (allFinite (s));
                ASSERT_LE (peak (s), row.extremePeak);
                ASSERT_TRUE (std::isfinite (m->level));
                before = c.what;
            }
        }
    }
}

TEST_P (ModuleContract, FullFeedbackStaysBoundedForThirtySeconds)
{
    const auto& row = GetParam();
    if (row.fullFeedback.empty())
        GTEST_SKIP() << row.name << " has no feedback path";

    const double rate = 48000.0;
    auto m = prepared (row, withSettings (tableValues (row.id, Column::defaults), row.fullFeedback), rate);
    const auto out = run (*m, noise ((size_t) (30 * rate), 1.0f), rate, host());
    ASSERT_TRUE (allFinite (out));
    EXPECT_LT (peak (out), row.fullFeedbackPeak);
}

// The processor cuts the host's blocks into pieces of any size up to the prepared one; a module whose
// per-call work is only its settings must sound the same however the pieces fall.
TEST_P (ModuleContract, OutputDoesNotDependOnTheCallSize)
{
    const auto& row = GetParam();
    if (row.callSizeMatters != nullptr)
        GTEST_SKIP() << row.name << ": " << row.callSizeMatters;

    const double rate = 48000.0;
    const auto input = voiceThenSilence (rate);
    const int sizes[] = { 1, 7, 64, 511, 100, 3, 256, 33, 512 };
    auto whole = prepared (row, tableValues (row.id, Column::defaults), rate);
    auto pieces = prepared (row, tableValues (row.id, Column::defaults), rate);
    for (const auto& c : columnsAndChoices (row.id))
    {
        SCOPED_TRACE (c.what);
        resetTo (*whole, c.values);
        resetTo (*pieces, c.values);
        const auto expected = run (*whole, input, rate, host());

        Stereo out = input;
        dsp::BlockContext ctx;
        ctx.sampleRate = rate;
        ctx.isPlaying = true;
        for (size_t pos = 0, k = 0; pos < out.size(); pos += (size_t) ctx.numSamples, ++k)
        {
            ctx.numSamples = (int) std::min ((size_t) sizes[k % std::size (sizes)], out.size() - pos);
            ctx.ppqPosition = (double) pos / rate * ctx.bpm / 60.0;
            pieces->process (out.left.data() + pos, out.right.data() + pos, ctx);
        }

        // Rounding of the phases, which advance once per call, is all that may differ.
        for (size_t i = 0; i < out.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], expected.left[i], 1.0e-6f) << "sample " << i;
            ASSERT_NEAR (out.right[i], expected.right[i], 1.0e-6f) << "sample " << i;
        }
    }
}

std::string moduleName (const ::testing::TestParamInfo<ModuleRow>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P (EveryModule, ModuleContract, ::testing::ValuesIn (modules), moduleName);
