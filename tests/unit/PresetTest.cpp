/*
 * Unit tests for VeltraProcessor's parameter access and its factory-preset and host-program
 * handling, run under GoogleTest. The helpers reach parameters through the processor's apvts, work
 * out what a real-unit value becomes after normalising and back, and compare every parameter with
 * a table of expected preset values, falling back to each parameter's default. Tests check
 * clamping and snapping, that non-finite writes are ignored, how writes and loads group into undo
 * steps, and host gesture callbacks. They also check that loads leave bypass and chain order
 * untouched. Each test builds its own processor, so no state carries between tests.
 */
#include "processor/VeltraProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace
{
// Looks up a parameter by id and records a non-fatal failure naming the id if the tree has none.
juce::RangedAudioParameter& paramOf (VeltraProcessor& proc, const char* id)
{
    auto* p = proc.apvts.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

// What the parameter holds after being given a real-unit value (skewed ranges round-trip with float error).
float legalised (VeltraProcessor& proc, const juce::String& id, float value)
{
    auto* p = proc.apvts.getParameter (id);
    // The round trip goes through the parameter's own range, so the result carries the same float
    // error and step snapping as a stored value. This lets expected values be compared at a tight
    // tolerance.
    return p->convertFrom0to1 (p->convertTo0to1 (value));
}

float defaultOf (VeltraProcessor& proc, const juce::String& id)
{
    auto* p = proc.apvts.getParameter (id);
    // getDefaultValue is normalised 0..1, so it is converted back to real units to compare with
    // getParam.
    return p->convertFrom0to1 (p->getDefaultValue());
}

// Counts the listener callbacks one parameter sends, so a test can check how many gestures and
// value changes a single write produced.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0, changes = 0;
    void parameterValueChanged (int, float) override { ++changes; }
    // The conditional yields an lvalue, so the increment goes to begins when a gesture starts and
    // to ends when it finishes.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
};

// The factory presets as they are meant to sound, value by value.
struct ExpectedValue
{
    int preset;
    const char* id;
    float value;
};

// Any id a preset does not list is expected at its default. Preset 0 has no entries, so it must
// leave every parameter at default. The per-preset entry counts are checked against the
// processor's own list in ListedValuesMatchTheData.
const ExpectedValue expectedPresetValues[] = {
    { 1, "sat_drive", 0.18f }, { 1, "orb_on", 1 }, { 1, "orb_mix", 0.35f }, { 1, "dly_note", 7 },
    { 1, "dly_fb", 0.42f }, { 1, "dly_mix", 0.28f }, { 1, "rev_type", 3 }, { 1, "rev_size", 0.7f },
    { 1, "rev_decay", 6 }, { 1, "rev_mix", 0.3f }, { 1, "nov_on", 1 }, { 1, "nov_mix", 0.18f },
    { 1, "m_width", 1.24f }, { 1, "m_color", 0.2f },
    { 2, "sat_drive", 0.1f }, { 2, "dly_note", 2 }, { 2, "dly_mode", 2 }, { 2, "dly_fb", 0.35f },
    { 2, "dly_mix", 0.3f }, { 2, "dly_duck", 1 }, { 2, "rev_type", 1 }, { 2, "rev_mix", 0.16f },
    { 2, "rev_decay", 1.8f },
    { 3, "noi_on", 1 }, { 3, "noi_vinyl", 0.45f }, { 3, "noi_hiss", 0.25f }, { 3, "noi_wow", 0.35f },
    { 3, "noi_bits", 12 }, { 3, "flt_on", 1 }, { 3, "flt_cut", 4200 }, { 3, "flt_res", 0.15f },
    { 3, "flt_depth", 0.1f }, { 3, "sat_type", 1 }, { 3, "sat_drive", 0.35f }, { 3, "dly_on", 0 },
    { 3, "rev_type", 0 }, { 3, "rev_mix", 0.18f },
    { 4, "nov_on", 1 }, { 4, "nov_mix", 0.38f }, { 4, "nov_fb", 0.7f }, { 4, "rev_type", 3 },
    { 4, "rev_decay", 9 }, { 4, "rev_size", 0.9f }, { 4, "rev_mix", 0.38f }, { 4, "dly_mix", 0.18f },
    { 4, "dly_note", 6 }, { 4, "sat_on", 0 },
    { 5, "noi_on", 1 }, { 5, "noi_type", 2 }, { 5, "noi_hiss", 0.35f }, { 5, "noi_vinyl", 0.1f },
    { 5, "flt_on", 1 }, { 5, "flt_type", 2 }, { 5, "flt_cut", 1500 }, { 5, "flt_res", 0.3f },
    { 5, "flt_depth", 0 }, { 5, "sat_type", 2 }, { 5, "sat_drive", 0.45f }, { 5, "dly_on", 0 },
    { 5, "rev_type", 0 }, { 5, "rev_mix", 0.12f },
    { 6, "mot_on", 1 }, { 6, "mot_shape", 4 }, { 6, "mot_rate", 0.78f }, { 6, "mot_depth", 0.9f },
    { 6, "dly_note", 2 }, { 6, "dly_mix", 0.25f }, { 6, "rev_mix", 0.22f },
    { 7, "orb_on", 1 }, { 7, "orb_voices", 2 }, { 7, "orb_depth", 0.55f }, { 7, "orb_mix", 0.5f },
    { 7, "orb_width", 1 }, { 7, "dly_on", 0 }, { 7, "rev_mix", 0.15f }, { 7, "m_width", 1.4f },
    { 8, "flt_on", 1 }, { 8, "flt_slope", 1 }, { 8, "flt_cut", 900 }, { 8, "flt_res", 0.45f },
    { 8, "flt_depth", 0.55f }, { 8, "flt_rate", 0.333f }, { 8, "dly_mix", 0.2f },
    { 9, "foc_on", 1 }, { 9, "foc_att", 0.6f }, { 9, "foc_sus", -0.3f }, { 9, "sat_drive", 0.15f },
    { 9, "dly_on", 0 }, { 9, "rev_on", 0 },
};

// Indexed by program number, matching getProgramName and currentPresetName; index 0 is the plain
// default program.
const char* const programNames[] = { "Default", "Deep Space Vocal", "Ping-Pong Trap", "Lo-Fi Nocturno",
                                     "Shimmer Celestial", "Radio Vieja", "Gate Trance", "Chorus Ancho",
                                     "Filtro en Movimiento", "Golpe Seco" };

// Every parameter should hold what preset `index` gives it: its listed value, else its default.
void expectPresetApplied (VeltraProcessor& proc, int index, float bypass)
{
    // Gathers only this preset's entries; a repeated id would keep its last value.
    std::map<juce::String, float> listed;
    for (const auto& e : expectedPresetValues)
        if (e.preset == index)
            listed[e.id] = e.value;

    // Walking every spec, not just the listed ids, catches values left over from a previously
    // loaded preset.
    for (const auto& spec : veltra::getParamSpecs())
    {
        const juce::String id (spec.id);
        // m_bypass is excluded from presets, so it must still hold whatever the caller set before
        // the load.
        float expected = id == "m_bypass" ? bypass : defaultOf (proc, id);
        if (auto it = listed.find (id); it != listed.end())
            expected = legalised (proc, id, it->second);
        // The tolerance scales with magnitude: for flt_cut 4200 it is about 0.0042, while any
        // value below 1 gets an absolute 1e-6.
        EXPECT_NEAR (proc.getParam (id), expected, 1e-6f * std::max (1.0f, std::abs (expected)))
            << programNames[index] << " " << id;
    }
    EXPECT_EQ (proc.presets.currentPresetName, programNames[index]);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Parameter access

TEST (ParamAccess, UnknownIdReadsZeroAndWritesNothing)
{
    VeltraProcessor proc;
    EXPECT_EQ (proc.getParam ("no_such"), 0.0f);
    EXPECT_EQ (proc.getParam (""), 0.0f);

    // A snapshot of the whole tree proves the unknown-id writes changed nothing at all.
    const auto before = proc.apvts.copyState();
    proc.setParam ("no_such", 1.0f);
    proc.setParam ("SAT_DRIVE", 1.0f);   // IDs are exact
    // A rejected write must not leave an empty step in the undo history either.
    EXPECT_FALSE (proc.undoManager.canUndo());
    EXPECT_TRUE (proc.apvts.copyState().isEquivalentTo (before));
}

TEST (ParamAccess, ValuesAreClampedAndSnappedOntoTheRange)
{
    struct Case { const char* id; float written; float stored; };
    // The stored values show each rule: m_vol 40 and -100 clamp to the range ends 12 and -24,
    // sat_type 1.6 and 1.4 round to the nearest step 2 and 1, orb_on switches at the midpoint, and
    // sat_low 0 rises to its floor of 20.
    const Case cases[] = {
        { "m_vol", 40.0f, 12.0f },        { "m_vol", -100.0f, -24.0f },   { "m_vol", -6.5f, -6.5f },
        { "sat_type", 1.6f, 2.0f },       { "sat_type", 1.4f, 1.0f },     { "sat_type", -3.0f, 0.0f },
        { "sat_type", 99.0f, 2.0f },      { "dly_note", 14.2f, 14.0f },   { "orb_on", 0.7f, 1.0f },
        { "orb_on", 0.3f, 0.0f },         { "orb_on", 5.0f, 1.0f },       { "sat_low", 0.0f, 20.0f },
        { "noi_bits", 3.0f, 4.0f },       { "foc_sus", -0.3f, -0.3f },    { "flt_cut", 1e9f, 20000.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh processor per case keeps one case's write from affecting the next.
        VeltraProcessor proc;
        proc.setParam (c.id, c.written);
        EXPECT_NEAR (proc.getParam (c.id), c.stored, 1e-3f) << c.id << " " << c.written;
    }
}

TEST (ParamAccess, NonFiniteWritesAreIgnored)
{
    VeltraProcessor proc;
    const float before = proc.getParam ("m_vol");
    // NaN and both infinities are each rejected before reaching the parameter, so no value changes
    // and no undo step appears.
    for (float v : { std::nanf (""), INFINITY, -INFINITY })
        proc.setParam ("m_vol", v);
    EXPECT_EQ (proc.getParam ("m_vol"), before);
    EXPECT_FALSE (proc.undoManager.canUndo());
}

TEST (ParamAccess, EachWriteIsOneUndoStep)
{
    VeltraProcessor proc;
    const float drive0 = proc.getParam ("sat_drive");
    const float vol0 = proc.getParam ("m_vol");

    // Three writes make three steps, even though the last two hit the same parameter back to back.
    proc.setParam ("sat_drive", 0.9f);
    proc.setParam ("m_vol", -6.0f);
    proc.setParam ("m_vol", 3.0f);
    EXPECT_NEAR (proc.getParam ("m_vol"), 3.0f, 1e-6f);

    // Undo goes newest first, taking m_vol from 3 back to -6 while sat_drive keeps 0.9.
    ASSERT_TRUE (proc.undoManager.undo());
    EXPECT_NEAR (proc.getParam ("m_vol"), -6.0f, 1e-6f);
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.9f, 1e-6f);

    ASSERT_TRUE (proc.undoManager.undo());
    EXPECT_NEAR (proc.getParam ("m_vol"), vol0, 1e-6f);
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.9f, 1e-6f);

    ASSERT_TRUE (proc.undoManager.undo());
    EXPECT_NEAR (proc.getParam ("sat_drive"), drive0, 1e-6f);
    EXPECT_FALSE (proc.undoManager.canUndo());

    // Redo reapplies the oldest undone write, the sat_drive change.
    ASSERT_TRUE (proc.undoManager.redo());
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.9f, 1e-6f);
}

TEST (ParamAccess, AKnobGestureJustBeforeStaysItsOwnStep)
{
    VeltraProcessor proc;
    const float drive0 = proc.getParam ("sat_drive");

    // A knob's attachment: a new transaction, then the value, which the tree records only on its next flush.
    auto* drive = proc.apvts.getParameter ("sat_drive");
    // This sequence mimics a knob attachment: the gesture's value sits in the tree unflushed when
    // setParam runs next.
    proc.undoManager.beginNewTransaction();
    drive->beginChangeGesture();
    drive->setValueNotifyingHost (drive->convertTo0to1 (0.8f));
    drive->endChangeGesture();

    // setParam must flush the pending knob value into its own transaction first. Otherwise one
    // undo would take back both the bypass change and the knob move.
    proc.setParam ("m_bypass", 1.0f);

    ASSERT_TRUE (proc.undoManager.undo());
    EXPECT_EQ (proc.getParam ("m_bypass"), 0.0f);
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.8f, 1e-6f);
    ASSERT_TRUE (proc.undoManager.undo());
    EXPECT_NEAR (proc.getParam ("sat_drive"), drive0, 1e-6f);
}

TEST (ParamAccess, WriteIsOneHostGesture)
{
    VeltraProcessor proc;
    auto& p = paramOf (proc, "dly_mix");
    GestureCounter counter;
    p.addListener (&counter);
    // A single setParam must appear to the host as exactly one begin, one value change and one
    // end.
    proc.setParam ("dly_mix", 0.77f);
    p.removeListener (&counter);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_NEAR (proc.getParam ("dly_mix"), 0.77f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------------------
// Factory presets and host programs

TEST (FactoryPresets, NewInstanceStartsWithDeepSpaceVocalAndNoHistory)
{
    VeltraProcessor proc;
    // Construction loads program 1 with bypass off.
    expectPresetApplied (proc, 1, 0.0f);
    // m_bypass is the only id that preset loads skip.
    EXPECT_EQ (proc.presets.excludedIds, juce::StringArray ("m_bypass"));
    EXPECT_EQ (proc.getChainOrderString(), "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi");
    // The tree flushes its values into the history lazily; after a flush there must still be nothing to undo.
    proc.apvts.copyState();
    EXPECT_FALSE (proc.undoManager.canUndo());
}

// A load of any kind is one undo step of its own: one undo returns to the settings just before it, and the
// edit before the load is still there to undo.
TEST (FactoryPresets, OneUndoTakesBackTheLoadOnly)
{
    // Pairs a label, used in failure messages, with a lambda that loads program 2 one particular
    // way.
    struct Load
    {
        const char* how;
        std::function<void (VeltraProcessor&)> load;
    };
    const Load loads[] = {
        { "factory preset", [] (VeltraProcessor& p) { p.presets.loadFactoryPreset (2); } },
        { "host program", [] (VeltraProcessor& p) { p.setCurrentProgram (2); } },
        { "arrow", [] (VeltraProcessor& p) { p.presets.stepPreset (1); } },   // from Deep Space Vocal to 2
    };
    auto valuesOf = [] (VeltraProcessor& p)
    {
        std::vector<float> values;
        for (const auto& spec : veltra::getParamSpecs())
            values.push_back (p.getParam (spec.id));
        return values;
    };

    for (const auto& l : loads)
    {
        VeltraProcessor proc;
        const float vol0 = proc.getParam ("m_vol");
        // The edit before the load gives the history two steps, so the test can show the load's
        // undo stops short of this one.
        proc.setParam ("m_vol", -6.0f);
        const auto beforeLoad = valuesOf (proc);

        l.load (proc);
        ASSERT_EQ (proc.presets.currentPresetName, "Ping-Pong Trap") << l.how;
        // Ping-Pong Trap does not list m_vol, so the load resets it from -6 to its default, which
        // the assertion takes as 0.
        ASSERT_NEAR (proc.getParam ("m_vol"), 0.0f, 1e-6f) << l.how;

        ASSERT_TRUE (proc.undoManager.undo()) << l.how;
        const auto afterUndo = valuesOf (proc);
        // Every parameter, not just m_vol, must be back exactly as it stood before the load.
        for (size_t i = 0; i < beforeLoad.size(); ++i)
            EXPECT_NEAR (afterUndo[i], beforeLoad[i], 1e-5f) << l.how << ": " << veltra::getParamSpecs()[i].id;

        // The second undo removes the m_vol edit, and then the history is empty.
        ASSERT_TRUE (proc.undoManager.canUndo()) << l.how;
        ASSERT_TRUE (proc.undoManager.undo()) << l.how;
        EXPECT_NEAR (proc.getParam ("m_vol"), vol0, 1e-6f) << l.how;
        EXPECT_FALSE (proc.undoManager.canUndo()) << l.how;
    }
}

TEST (FactoryPresets, ProgramNamesAndCount)
{
    VeltraProcessor proc;
    ASSERT_EQ (proc.getNumPrograms(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (proc.getProgramName (i), programNames[i]);
    // Out-of-range indices on both sides return an empty name instead of failing.
    for (int i : { -1, 10, 11, -100, 1000 })
        EXPECT_EQ (proc.getProgramName (i), juce::String());
}

TEST (FactoryPresets, CurrentProgramFollowsTheHostsChoice)
{
    VeltraProcessor proc;
    EXPECT_EQ (proc.getCurrentProgram(), 1);   // the preset loaded at construction
    proc.setCurrentProgram (5);
    EXPECT_EQ (proc.getCurrentProgram(), 5);
    expectPresetApplied (proc, 5, 0.0f);
    proc.setCurrentProgram (0);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    // 10 is one past the last program, so the request is ignored and the current program stays 0.
    proc.setCurrentProgram (10);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
}

TEST (FactoryPresets, OutOfRangeProgramChangesNothing)
{
    VeltraProcessor proc;
    proc.setParam ("sat_drive", 0.9f);
    const auto before = proc.apvts.copyState();
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
    // These values probe both the bounds and overflow at the extremes.
    for (int i : { 12, 10, -1, -2147483647 - 1, 2147483647 })
    {
        proc.setCurrentProgram (i);
        proc.presets.loadFactoryPreset (i);
    }
    // Neither route may touch the tree or the preset name, so the earlier sat_drive edit survives.
    EXPECT_TRUE (proc.apvts.copyState().isEquivalentTo (before));
    EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");
}

TEST (FactoryPresets, EveryPresetOverEveryOtherAndTwiceInARow)
{
    VeltraProcessor proc;
    // All 100 ordered pairs are tried, and each second preset is loaded twice. A repeat load must
    // give the same values, and nothing from the first preset may leak through.
    for (int first = 0; first < 10; ++first)
        for (int second = 0; second < 10; ++second)
        {
            proc.presets.loadFactoryPreset (first);
            proc.presets.loadFactoryPreset (second);
            expectPresetApplied (proc, second, 0.0f);
            proc.presets.loadFactoryPreset (second);
            expectPresetApplied (proc, second, 0.0f);
        }
}

TEST (FactoryPresets, ListedValuesMatchTheData)
{
    VeltraProcessor proc;
    const auto& list = proc.presets.factoryPresets;
    ASSERT_EQ (list.size(), 10u);
    // These counts match the number of entries per preset in expectedPresetValues.
    const size_t counts[] = { 0, 14, 9, 14, 10, 14, 7, 8, 7, 6 };
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ (list[i].name, programNames[i]);
        EXPECT_EQ (list[i].values.size(), counts[i]) << programNames[i];
        for (const auto& v : list[i].values)
        {
            EXPECT_NE (proc.apvts.getParameter (v.id), nullptr) << v.id;
            // No factory preset may carry a value for an id that loads are meant to skip.
            EXPECT_FALSE (proc.presets.isExcluded (v.id));
        }
    }
}

TEST (FactoryPresets, BypassIsNeverTouched)
{
    VeltraProcessor proc;
    // Bypass is switched on first; every program load must leave it at 1 while setting everything
    // else.
    proc.setParam ("m_bypass", 1.0f);
    for (int i = 0; i < 10; ++i)
    {
        proc.setCurrentProgram (i);
        expectPresetApplied (proc, i, 1.0f);
    }
}

TEST (FactoryPresets, GolpeSecoAfterDeepSpaceVocal)
{
    VeltraProcessor proc;
    // Deep Space Vocal turns orb_on and nov_on on, and Golpe Seco does not list them. The second
    // load must therefore return them to their off defaults.
    proc.presets.loadFactoryPreset (1);
    proc.presets.loadFactoryPreset (9);
    EXPECT_EQ (proc.getParam ("orb_on"), 0.0f);
    EXPECT_EQ (proc.getParam ("nov_on"), 0.0f);
    EXPECT_NEAR (proc.getParam ("foc_sus"), -0.3f, 1e-6f);
    EXPECT_EQ (proc.getParam ("dly_on"), 0.0f);
    EXPECT_EQ (proc.getParam ("rev_on"), 0.0f);
}

TEST (FactoryPresets, LoadingKeepsTheChainOrder)
{
    VeltraProcessor proc;
    // The chain order is not a parameter, so even loading the all-default program must keep this
    // reversed order.
    proc.setChainOrderFromString ("noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat");
    proc.presets.loadFactoryPreset (0);
    EXPECT_EQ (proc.getChainOrderString(), "noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat");
}

TEST (FactoryPresets, IsExcludedComparesExactly)
{
    VeltraProcessor proc;
    EXPECT_TRUE (proc.presets.isExcluded ("m_bypass"));
    // Case and a trailing space both matter; only the exact id counts as excluded.
    EXPECT_FALSE (proc.presets.isExcluded ("M_BYPASS"));
    EXPECT_FALSE (proc.presets.isExcluded ("m_bypass "));
    EXPECT_FALSE (proc.presets.isExcluded ("m_vol"));
}
