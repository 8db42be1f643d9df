// Clicks on the whole audio road: a steady 220 Hz tone through the real processor, and the largest
// sample-to-sample step around a change compared with the steps of the same output well before and after it.
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace veltra;
using namespace veltra::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneHz = 220.0;
constexpr float toneAmp = 0.3f;
constexpr double pi = juce::MathConstants<double>::pi;

// The largest step of the tone itself, 0.00864.
const float toneStep = 2.0f * toneAmp * (float) std::sin (pi * toneHz / rate);

// How far the step around a change may exceed the larger of the steps before and after it, in tone steps.
// A clean 20 ms or 30 ms linear crossfade adds at most (1/960) x |wet - dry| per sample, under 0.08 tone steps
// here. Measured on the smooth paths: at most 0.03 for the module switches and 0.19 for the master space
// resuming after the bypass; the edges found on the other paths exceed by 2.2 to 34. 0.5 keeps over twice the
// largest clean figure and stays four times below the smallest edge.
constexpr float margin = 0.5f;

// The largest second difference of the tone itself, 0.00025. Measured where a ramp turns round: at most 0.0004
// above the steady figure on the smooth paths, 0.0096 to 0.1357 above it where the module's input jumped.
// Four tone figures (0.001) keep over twice the clean excess and stay nine times below the smallest edge.
const float toneSecondStep = toneAmp * std::pow (2.0f * (float) std::sin (pi * toneHz / rate), 2.0f);
const float kinkMargin = 4.0f * toneSecondStep;

constexpr int ms (double v) { return (int) (v * 0.001 * rate); }

struct Setting
{
    const char* id;
    float value;
};

// The processor fed with the tone (the right channel a quarter cycle behind, so that width and balance act),
// recording its whole output.
struct Rig
{
    VeltraProcessor p;
    std::vector<float> out[2];
    juce::AudioBuffer<float> buffer { 2, blockSize };
    int64_t t = 0;      // tone time in samples
    int64_t played = 0; // samples run so far

    Rig()
    {
        for (const auto& spec : getParamSpecs())
            setRaw (p, spec.id, spec.defaultValue);
        makeNeutral (p, rate, blockSize);
    }

    template <typename Settings>
    void apply (const Settings& settings)
    {
        for (const auto& s : settings)
            if (s.id != nullptr)
                setRaw (p, s.id, s.value);
    }

    void apply (std::initializer_list<Setting> settings) { apply<std::initializer_list<Setting>> (settings); }

    void run (double seconds)
    {
        const int blocks = (int) std::ceil (seconds * rate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // The tone fades in over 20 ms, so the start leaves no edge for a delay to repeat.
                const double fade = std::min (1.0, (double) (played + i) / ms (20));
                const float amp = toneAmp * (float) (0.5 - 0.5 * std::cos (pi * fade));
                const double phase = 2.0 * pi * toneHz * (double) (t + i) / rate;
                buffer.setSample (0, i, amp * (float) std::sin (phase));
                buffer.setSample (1, i, amp * (float) std::sin (phase - 0.5 * pi));
            }
            t += blockSize;
            played += blockSize;
            process (p, buffer);
            for (int c = 0; c < 2; ++c)
                out[c].insert (out[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
        }
    }

    // Runs the tone for a while with the current settings; the returned sample, where the next block starts,
    // is the place for a change. A first run times the tone to reach its left peak there, the worst place for
    // an edge.
    int warmUp (double seconds)
    {
        const int blocks = (int) std::ceil (seconds * rate / blockSize);
        if (played == 0)
            t = (int64_t) std::lround (0.25 * rate / toneHz) - (int64_t) blocks * blockSize;
        run (seconds);
        return now();
    }

    int now() const { return (int) out[0].size(); }

    // Largest magnitude recorded; not finite when any sample is not.
    float peak() const
    {
        float largest = 0.0f;
        for (const auto& channel : out)
            for (const float x : channel)
                largest = std::isfinite (x) ? std::max (largest, std::abs (x)) : std::numeric_limits<float>::infinity();
        return largest;
    }

    float largestStep (int from, int to, int* where = nullptr) const
    {
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = std::max (from, 1); i < std::min (to, now()); ++i)
            {
                const float d = std::abs (out[c][(size_t) i] - out[c][(size_t) i - 1]);
                if (d > largest)
                {
                    largest = d;
                    if (where != nullptr)
                        *where = i;
                }
            }
        return largest;
    }

    // Largest change of the step from one sample to the next: what a kink in the output leaves.
    float largestSecondDifference (int from, int to) const
    {
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = std::max (from, 2); i < std::min (to, now()); ++i)
            {
                const auto& x = out[c];
                largest = std::max (largest, std::abs (x[(size_t) i] - 2.0f * x[(size_t) i - 1] + x[(size_t) i - 2]));
            }
        return largest;
    }
};

// Where the steps are looked at, in milliseconds from the change.
struct Windows
{
    double beforeStart, duringEnd, afterStart, afterEnd;
};

// Around a switch: the ramps (20 ms, 30 ms), the order fade (256 samples) and the first echo of the switching
// instant through the longest delay used below (the Delay's 400 ms right side) all fall in the middle window.
constexpr Windows switchWindows { -300.0, 450.0, 800.0, 1200.0 };
// Around a parameter jump: the coefficient change acts at once, glides settle within about 200 ms.
constexpr Windows jumpWindows { -300.0, 100.0, 300.0, 600.0 };

struct Measure
{
    float before = 0, during = 0, after = 0;
    int at = 0; // sample of the largest step around the change, counted from the change

    float reference() const { return std::max (before, after); }
    float excess() const { return (during - reference()) / toneStep; }
    float ratio() const { return during / reference(); }
};

Measure measure (const Rig& rig, int change, const Windows& w)
{
    Measure m;
    m.before = rig.largestStep (change + ms (w.beforeStart), change);
    m.during = rig.largestStep (change, change + ms (w.duringEnd), &m.at);
    m.after = rig.largestStep (change + ms (w.afterStart), change + ms (w.afterEnd));
    m.at -= change;
    return m;
}

double runSeconds (const Windows& w) { return w.afterEnd * 0.001 + 0.02; }

std::string describe (const Measure& m)
{
    char text[160];
    std::snprintf (text, sizeof (text), "step %.2f tone steps at %.1f ms after the change (before %.2f, after %.2f)",
                   m.during / toneStep, m.at * 1000.0 / rate, m.before / toneStep, m.after / toneStep);
    return text;
}

// Each module with settings where it plainly changes the tone, and the Warp in both modes. Focus runs without
// attack shaping: switched on, it starts from rest and answers the onset it sees with a swell of its own
// (about 1.35 times the steady step), which is its sound rather than an edge. Noise runs without its random
// clicks and hiss, Delay without feedback and with separate sides, so that each side has a single echo.
struct ModuleCase
{
    const char* name;
    int module;
    Setting settings[5];
};

const ModuleCase moduleCases[] = {
    { "saturate", Saturate, { { "sat_drive", 0.7f } } },
    { "orbit", Orbit, { { "orb_mix", 1.0f } } },
    { "warp phaser", Warp, { { "wrp_mix", 1.0f }, { "wrp_depth", 1.0f } } },
    { "warp flanger", Warp, { { "wrp_mode", 1.0f }, { "wrp_mix", 1.0f } } },
    { "delay", Delay, { { "dly_mix", 0.5f }, { "dly_fb", 0.0f }, { "dly_mode", 1.0f } } },
    { "reverb", Reverb, { { "rev_mix", 0.5f } } },
    { "nova", Nova, { { "nov_mix", 0.5f } } },
    { "filter", Filter, { { "flt_type", 1.0f }, { "flt_cut", 600.0f } } },
    { "motion", Motion, { { "mot_shape", 0.0f }, { "mot_depth", 1.0f } } },
    { "focus", Focus, { { "foc_att", 0.0f }, { "foc_out", 12.0f } } },
    { "noise", Noise, { { "noi_vinyl", 0.0f }, { "noi_hiss", 0.0f }, { "noi_bits", 6.0f }, { "noi_wow", 1.0f } } },
};

const char* routeName (float route) { return route > 0.5f ? "parallel" : "serial"; }
} // namespace

TEST (Click, ModuleSwitchOnAndOff)
{
    for (const auto& mc : moduleCases)
        for (const float route : { 0.0f, 1.0f })
            for (const bool switchOn : { true, false })
            {
                Rig rig;
                rig.apply (mc.settings);
                rig.apply ({ { "m_route", route } });
                setRaw (rig.p, moduleOnParamId (mc.module), switchOn ? 0.0f : 1.0f);
                rig.p.resetDsp();

                const int change = rig.warmUp (0.8);
                setRaw (rig.p, moduleOnParamId (mc.module), switchOn ? 1.0f : 0.0f);
                rig.run (runSeconds (switchWindows));

                const auto m = measure (rig, change, switchWindows);
                EXPECT_LE (m.excess(), margin) << mc.name << (switchOn ? " on, " : " off, ")
                                               << routeName (route) << ": " << describe (m);
            }
}

// A switch turned back before its ramp has ended: the module's ramp turns round where it is, and what the
// module has taken in so far (a delay line's contents) goes on at the level it had, so nothing returns as an
// edge one delay time later.
TEST (Click, ModuleSwitchedBackDuringItsRamp)
{
    struct ReversalCase
    {
        const char* name;
        int module;
        Setting settings[6];
    };
    const ReversalCase cases[] = {
        { "delay at 100 ms", Delay, { { "dly_sync", 0.0f }, { "dly_ms", 100.0f }, { "dly_mix", 0.5f }, { "dly_fb", 0.0f }, { "dly_mode", 1.0f } } },
        { "delay ping-pong", Delay, { { "dly_sync", 0.0f }, { "dly_ms", 100.0f } } },
        { "delay with feedback", Delay, { { "dly_sync", 0.0f }, { "dly_ms", 100.0f }, { "dly_mix", 0.5f }, { "dly_fb", 0.5f }, { "dly_mode", 0.0f } } },
        { "saturate", Saturate, { { "sat_drive", 0.7f } } },
        { "orbit", Orbit, { { "orb_mix", 1.0f } } },
    };

    for (const auto& rc : cases)
        for (const float route : { 0.0f, 1.0f })
            for (const bool startsOn : { true, false })
            {
                Rig rig;
                rig.apply (rc.settings);
                rig.apply ({ { "m_route", route } });
                const auto on = moduleOnParamId (rc.module);
                setRaw (rig.p, on, startsOn ? 1.0f : 0.0f);
                rig.p.resetDsp();

                // One block (10.7 ms) into the 20 ms ramp, the switch goes back.
                const int change = rig.warmUp (0.8);
                setRaw (rig.p, on, startsOn ? 0.0f : 1.0f);
                rig.run ((double) blockSize / rate);
                setRaw (rig.p, on, startsOn ? 1.0f : 0.0f);
                rig.run (runSeconds (switchWindows));

                // The mix level moves while the ramp runs (a module switched on and off again passes through
                // levels that neither end has), so the kink is what tells an edge here: the largest second
                // difference against the larger of those well before and after.
                const float kink = rig.largestSecondDifference (change, change + ms (switchWindows.duringEnd));
                const float steady = std::max (
                    rig.largestSecondDifference (change + ms (switchWindows.beforeStart), change),
                    rig.largestSecondDifference (change + ms (switchWindows.afterStart), change + ms (switchWindows.afterEnd)));
                const char* path = startsOn ? " off and on again, " : " on and off again, ";
                EXPECT_LE (kink, steady + kinkMargin) << rc.name << path << routeName (route) << ": second difference "
                                                      << kink << " against " << steady;
                std::printf ("  %-20s%s%-8s largest second difference %.4f (steady %.4f)\n", rc.name, path,
                             routeName (route), kink, steady);
            }
}

TEST (Click, ChainOrderChange)
{
    struct OrderCase
    {
        const char* name;
        float route;
        Setting settings[5];
    };
    // The first only moves silent modules, so any step is the order change's own fade.
    const OrderCase cases[] = {
        { "all modules off", 0.0f, {} },
        { "saturate and high-pass swapped", 0.0f, { { "sat_on", 1.0f }, { "sat_drive", 0.7f }, { "flt_on", 1.0f }, { "flt_type", 1.0f }, { "flt_cut", 600.0f } } },
        { "saturate and high-pass, parallel", 1.0f, { { "sat_on", 1.0f }, { "sat_drive", 0.7f }, { "flt_on", 1.0f }, { "flt_type", 1.0f }, { "flt_cut", 600.0f } } },
    };

    for (const auto& oc : cases)
    {
        Rig rig;
        rig.apply (oc.settings);
        rig.apply ({ { "m_route", oc.route } });
        rig.p.resetDsp();
        // The warm-up's first block records the order word, so the swap after it counts as a change.
        const int change = rig.warmUp (0.8);
        auto order = rig.p.getChainOrder();
        std::swap (order[0], order[6]); // Saturate and Filter trade places
        rig.p.setChainOrder (order);
        rig.run (runSeconds (switchWindows));

        const auto m = measure (rig, change, switchWindows);
        EXPECT_LE (m.excess(), margin) << oc.name << ": " << describe (m);
    }
}

TEST (Click, BypassOnAndOff)
{
    struct BypassCase
    {
        const char* name;
        Setting settings[7];
        // While bypassed the chain keeps its state; coming back, a delay line still holds the audio from
        // before the bypass, and the join of old and new audio returns one delay time later. That is the
        // chain's kept state, not the crossfade, so only the way in is checked there.
        bool checkReturn = true;
    };
    const BypassCase cases[] = {
        { "saturate, high-pass and focus", { { "sat_on", 1.0f }, { "sat_drive", 0.7f }, { "flt_on", 1.0f }, { "flt_type", 1.0f }, { "flt_cut", 600.0f }, { "foc_on", 1.0f }, { "foc_out", 6.0f } } },
        { "master colour, space, width and cuts", { { "m_color", 1.0f }, { "m_space", 0.5f }, { "m_width", 1.8f }, { "m_low", 0.5f }, { "m_high", 0.5f } } },
        { "delay", { { "dly_on", 1.0f }, { "dly_mix", 0.5f }, { "dly_fb", 0.0f }, { "dly_mode", 1.0f } }, false },
    };

    for (const auto& bc : cases)
    {
        Rig rig;
        rig.apply (bc.settings);
        rig.p.resetDsp();

        int change = rig.warmUp (0.8);
        rig.apply ({ { "m_bypass", 1.0f } });
        rig.run (runSeconds (switchWindows));
        auto m = measure (rig, change, switchWindows);
        EXPECT_LE (m.excess(), margin) << bc.name << ", bypass on: " << describe (m);

        change = rig.warmUp (0.5);
        rig.apply ({ { "m_bypass", 0.0f } });
        rig.run (runSeconds (switchWindows));
        m = measure (rig, change, switchWindows);
        if (bc.checkReturn)
        {
            EXPECT_LE (m.excess(), margin) << bc.name << ", bypass off: " << describe (m);
        }
    }
}

// Not asserted: most coefficients change once per block by design, so a sudden jump may step. Prints, for
// every continuous parameter, the largest step after a jump from its minimum to its maximum and back, relative
// to the larger of the steps before and after the jump, sorted with the worst first. Only checks that the
// output stays finite and inside the soft clip.
TEST (Click, ParameterJumpsMeasured)
{
    struct Row
    {
        const char* id;
        bool up;
        Measure m;
    };
    std::vector<Row> rows;

    for (const auto& spec : getParamSpecs())
    {
        if (spec.kind != Float)
            continue;
        const juce::String id (spec.id);

        Rig rig;
        for (int module = 0; module < numModules; ++module)
            if (id.startsWith (juce::String (modulePrefixes[module]) + "_"))
                setRaw (rig.p, moduleOnParamId (module), 1.0f);
        // Keep the texture's own random clicks and hiss out of the reference, unless they are measured.
        if (id.startsWith ("noi_"))
            rig.apply ({ { "noi_vinyl", 0.0f }, { "noi_hiss", 0.0f } });
        // The free time only counts with the sync off.
        if (id == "dly_ms")
            rig.apply ({ { "dly_sync", 0.0f } });
        setRaw (rig.p, spec.id, spec.minValue);
        rig.p.resetDsp();

        // Up, then down once the up jump has settled: the after window of one is the before window of the other.
        int change = rig.warmUp (0.5);
        setRaw (rig.p, spec.id, spec.maxValue);
        rig.run (runSeconds (jumpWindows));
        rows.push_back ({ spec.id, true, measure (rig, change, jumpWindows) });

        change = rig.now();
        setRaw (rig.p, spec.id, spec.minValue);
        rig.run (runSeconds (jumpWindows));
        rows.push_back ({ spec.id, false, measure (rig, change, jumpWindows) });

        EXPECT_LT (rig.peak(), 1.0f) << spec.id;
    }

    std::sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b) { return a.m.ratio() > b.m.ratio(); });
    std::printf ("Parameter jumps: largest step after / larger of before and after (tone step %.5f)\n", toneStep);
    for (const auto& r : rows)
        std::printf ("  %-12s %s  ratio %6.2f  step %6.2f tone steps at %5.1f ms%s\n", r.id, r.up ? "min->max" : "max->min",
                     r.m.ratio(), r.m.during / toneStep, r.m.at * 1000.0 / rate, r.m.excess() > margin ? "  click" : "");
}
