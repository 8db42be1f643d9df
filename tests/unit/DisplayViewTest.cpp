#include "UiTestHelpers.h"

#include "ui/DisplayView.h"
#include "ui/ModuleCatalogue.h"

#include <gtest/gtest.h>

using namespace veltra;
using namespace veltra::test;

namespace
{
struct DisplayViewTest : ::testing::Test
{
    VeltraProcessor p;
    ui::DisplayView view { p };
    ThemeGuard themeGuard;

    // Motion's step grid at the advanced panel's size: cells 29.5 wide from x 40.
    static constexpr float pitch = (552.0f - 80.0f) / 16.0f;

    void SetUp() override
    {
        useTheme (0);
        view.setBounds (18, 56, 552, 236);
        view.moduleIndex = Motion;
        setRaw (p, "mot_shape", 4.0f);
        for (int s = 0; s < 16; ++s)
            setRaw (p, "mot_s" + juce::String (s), 0.0f);
        startHistory (p);
    }

    static float cellX (int step, float offset = 10.0f) { return 40.0f + pitch * (float) step + offset; }

    // Pixels of the plot area for which a test holds.
    template <typename Test>
    static int countInPlot (const juce::Image& image, Test test)
    {
        int n = 0;
        for (int y = 36; y < image.getHeight() - 30; ++y)
            for (int x = 20; x < image.getWidth() - 20; ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }

    static int countNear (const juce::Image& image, juce::Colour c)
    {
        return countInPlot (image, [c] (juce::Colour pixel) { return colourDistance (pixel, c) < 25; });
    }

    // Pixels drawn well towards a colour from the frame's background (the grid alone moves none that far).
    static int countTowards (const juce::Image& image, juce::Colour c)
    {
        const int fromFrame = colourDistance (qel::getCurrentTheme().colour (44), c);
        return countInPlot (image, [c, fromFrame] (juce::Colour pixel) { return fromFrame - colourDistance (pixel, c) > 60; });
    }

    float step (int s) { return raw (p, "mot_s" + juce::String (s)); }
};

// Counts the gestures (writes through setParam) on the sixteen steps.
struct StepWrites : juce::AudioProcessorParameter::Listener
{
    VeltraProcessor& p;
    std::vector<int> steps;

    explicit StepWrites (VeltraProcessor& proc) : p (proc)
    {
        for (int s = 0; s < 16; ++s)
            p.apvts.getParameter ("mot_s" + juce::String (s))->addListener (this);
    }

    ~StepWrites() override
    {
        for (int s = 0; s < 16; ++s)
            p.apvts.getParameter ("mot_s" + juce::String (s))->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int index, bool starting) override
    {
        if (! starting)
            return;
        for (int s = 0; s < 16; ++s)
            if (p.apvts.getParameter ("mot_s" + juce::String (s))->getParameterIndex() == index)
                steps.push_back (s);
    }
};
} // namespace

TEST_F (DisplayViewTest, StartsOnTheDelay)
{
    ui::DisplayView fresh (p);
    EXPECT_EQ (fresh.moduleIndex, 3);
    EXPECT_EQ (fresh.time, 0.0);
    EXPECT_EQ (fresh.lastStep, -1);
    EXPECT_EQ (fresh.paintValue, 1.0f);
}

TEST_F (DisplayViewTest, HeaderTitlesAndValues)
{
    struct Case
    {
        int module;
        std::vector<std::pair<const char*, float>> values;
        const char* title;
        const char* value;
    };

    const Case cases[] = {
        { Saturate, { { "sat_drive", 0.5f } }, "Curva de saturación", "Drive 50%" },
        { Saturate, { { "sat_drive", 0.224f } }, "Curva de saturación", "Drive 22%" },
        { Orbit, { { "orb_voices", 1.0f }, { "orb_rate", 0.6f } }, "Voces del chorus", "3 voces · 0.60 Hz" },
        { Orbit, { { "orb_voices", 2.0f }, { "orb_rate", 2.5f } }, "Voces del chorus", "4 voces · 2.50 Hz" },
        { Warp, { { "wrp_mode", 1.0f } }, "Peine del flanger", "Flanger" },
        { Warp, { { "wrp_mode", 0.0f }, { "wrp_stages", 2.0f } }, "Respuesta del phaser", "12 etapas" },
        { Warp, { { "wrp_mode", 0.0f }, { "wrp_stages", 0.0f } }, "Respuesta del phaser", "4 etapas" },
        { Delay, { { "dly_sync", 1.0f }, { "dly_note", 7.0f } }, "Repeticiones", "1/8 con puntillo · 375 ms" },
        { Delay, { { "dly_sync", 1.0f }, { "dly_note", 12.0f } }, "Repeticiones", "1/8 tresillo · 167 ms" },
        { Delay, { { "dly_sync", 1.0f }, { "dly_note", 0.0f } }, "Repeticiones", "1/2 · 1.00 s" },
        { Delay, { { "dly_sync", 0.0f }, { "dly_ms", 480.0f } }, "Repeticiones", "Libre · 480 ms" },
        { Reverb, { { "rev_decay", 4.8f } }, "Cola de la reverb", "Decay 4.8 s" },
        { Reverb, { { "rev_decay", 12.0f } }, "Cola de la reverb", "Decay 12.0 s" },
        { Nova, { { "nov_int", 0.0f } }, "Granos que suben", "+5 semitonos" },
        { Nova, { { "nov_int", 4.0f } }, "Granos que suben", "-12 semitonos" },
        { Filter, { { "flt_type", 3.0f }, { "flt_cut", 2400.0f } }, "Respuesta del filtro", "Notch · 2.4 kHz" },
        { Filter, { { "flt_type", 0.0f }, { "flt_cut", 440.0f } }, "Respuesta del filtro", "Pasa bajos · 440 Hz" },
        { Filter, { { "flt_type", 1.0f }, { "flt_cut", 80.0f } }, "Respuesta del filtro", "Pasa altos · 80.0 Hz" },
        { Filter, { { "flt_type", 2.0f }, { "flt_cut", 5.0e3f } }, "Respuesta del filtro", "Pasa banda · 5.0 kHz" },
        { Motion, { { "mot_shape", 4.0f }, { "mot_sync", 1.0f }, { "mot_rate", 0.78f } },
          "Pasos (toca para encender o apagar)", "1/16" },
        { Motion, { { "mot_shape", 1.0f }, { "mot_sync", 0.0f }, { "mot_rate", 0.5f } }, "Forma del movimiento", "1.00 Hz" },
        { Focus, { { "foc_att", 0.35f }, { "foc_sus", -0.5f } }, "Forma del golpe", "Ataque +35% · Sustain -50%" },
        { Focus, { { "foc_att", 0.0f }, { "foc_sus", 1.0f } }, "Forma del golpe", "Ataque 0% · Sustain +100%" },
        { Noise, { { "noi_type", 0.0f } }, "Textura", "Vinilo" },
        { Noise, { { "noi_type", 2.0f } }, "Textura", "Radio" },
        { 12, { { "noi_type", 1.0f } }, "Textura", "Cinta" },
        { -1, { { "noi_type", 1.0f } }, "Textura", "Cinta" },
    };

    p.hostBpm = 120.0;
    for (const auto& c : cases)
    {
        for (const auto& [id, value] : c.values)
            setRaw (p, id, value);
        view.moduleIndex = c.module;
        const auto header = view.headerTexts();
        EXPECT_EQ (header.title, juce::String::fromUTF8 (c.title)) << c.module;
        EXPECT_EQ (header.value, juce::String::fromUTF8 (c.value)) << c.module;
    }
}

TEST_F (DisplayViewTest, ClickTurnsAnOffStepOnAndDragPaintsOn)
{
    StepWrites writes (p);
    view.mouseDown (mouseAt (view, { cellX (3), 80.0f }));
    EXPECT_EQ (view.paintValue, 1.0f);
    view.mouseDrag (mouseAt (view, { cellX (3, 20.0f), 90.0f }, juce::ModifierKeys::leftButtonModifier, true));
    view.mouseDrag (mouseAt (view, { cellX (4), 90.0f }, juce::ModifierKeys::leftButtonModifier, true));
    view.mouseDrag (mouseAt (view, { cellX (5), 140.0f }, juce::ModifierKeys::leftButtonModifier, true));
    view.mouseDrag (mouseAt (view, { cellX (5, 25.0f), 60.0f }, juce::ModifierKeys::leftButtonModifier, true));

    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (step (s), (s >= 3 && s <= 5) ? 1.0f : 0.0f) << s;
    EXPECT_EQ (writes.steps, (std::vector<int> { 3, 4, 5 }));
    EXPECT_EQ (view.lastStep, 5);
    EXPECT_EQ (undoSteps (p), 3);

    // Back into a cell written earlier: written again, since only the last step is remembered.
    view.mouseDrag (mouseAt (view, { cellX (4), 60.0f }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ (writes.steps, (std::vector<int> { 3, 4, 5, 4 }));

    p.undoManager.undo();
    EXPECT_EQ (step (5), 0.0f);
    EXPECT_EQ (step (4), 1.0f);
}

TEST_F (DisplayViewTest, ClickOnAnOnStepStartsADragThatTurnsStepsOff)
{
    for (int s = 0; s < 16; ++s)
        setRaw (p, "mot_s" + juce::String (s), 1.0f);
    startHistory (p);

    view.mouseDown (mouseAt (view, { cellX (10), 100.0f }));
    EXPECT_EQ (view.paintValue, 0.0f);
    view.mouseDrag (mouseAt (view, { cellX (9), 100.0f }, juce::ModifierKeys::leftButtonModifier, true));
    view.mouseDrag (mouseAt (view, { cellX (8), 100.0f }, juce::ModifierKeys::leftButtonModifier, true));

    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (step (s), (s >= 8 && s <= 10) ? 0.0f : 1.0f) << s;
    EXPECT_EQ (undoSteps (p), 3);

    // A drag that leaves the grid writes nothing there; coming back writes again.
    view.mouseDrag (mouseAt (view, { cellX (7), 20.0f }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ (step (7), 1.0f);
    view.mouseDrag (mouseAt (view, { cellX (7), 60.0f }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ (step (7), 0.0f);
}

TEST_F (DisplayViewTest, EdgesOfTheStepGrid)
{
    struct Case { float x, y; int step; };
    const Case cases[] = {
        { 40.0f, 36.0f, 0 },
        { 511.9f, 151.9f, 15 },
        { 40.0f + pitch - 0.01f, 100.0f, 0 },
        { 40.0f + pitch, 100.0f, 1 },
        { 39.9f, 80.0f, -1 },
        { 100.0f, 35.9f, -1 },
        { 100.0f, 152.0f, -1 },
        { 512.0f, 80.0f, -1 },
        { 540.0f, 80.0f, -1 },
        { 100.0f, 200.0f, -1 },
    };

    for (const auto& c : cases)
    {
        StepWrites writes (p);
        view.lastStep = -1;
        view.mouseDown (mouseAt (view, { c.x, c.y }));
        if (c.step < 0)
            EXPECT_TRUE (writes.steps.empty()) << c.x << ", " << c.y;
        else
            EXPECT_EQ (writes.steps, std::vector<int> { c.step }) << c.x << ", " << c.y;
    }
}

TEST_F (DisplayViewTest, EditingOnlyInMotionStepMode)
{
    StepWrites writes (p);

    setRaw (p, "mot_shape", 3.0f);
    view.mouseDown (mouseAt (view, { cellX (2), 80.0f }));

    setRaw (p, "mot_shape", 4.0f);
    for (int m : { 0, 3, 6, 8, 9, 12, -1 })
    {
        view.moduleIndex = m;
        view.mouseDown (mouseAt (view, { cellX (2), 80.0f }));
        view.mouseDrag (mouseAt (view, { cellX (3), 80.0f }, juce::ModifierKeys::leftButtonModifier, true));
    }

    EXPECT_TRUE (writes.steps.empty());
    EXPECT_EQ (undoSteps (p), 0);
}

TEST_F (DisplayViewTest, CurrentStepOutlineFollowsTheProcessor)
{
    setRaw (p, "mot_s9", 1.0f);
    // Left edges of the cells: 43 + 29.5 m; the 1.2-wide outline covers the column of the edge.
    const auto outlined = [] (const juce::Image& image, int m)
    {
        const int x = (int) std::floor (43.0f + pitch * (float) m - 0.1f);
        const auto c = image.getPixelAt (x, 94);
        return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 180;
    };

    p.motionStep = 5;   // an off step is outlined too
    auto image = render (view);
    EXPECT_TRUE (outlined (image, 5));
    EXPECT_FALSE (outlined (image, 9));
    EXPECT_FALSE (outlined (image, 4));

    p.motionStep = 9;
    image = render (view);
    EXPECT_TRUE (outlined (image, 9));
    EXPECT_FALSE (outlined (image, 5));
}

TEST_F (DisplayViewTest, StepCellColours)
{
    setRaw (p, "mot_s2", 1.0f);
    p.motionStep = 11;
    const auto c = ui::moduleColour (Motion);
    const auto image = render (view);
    const auto mid = [&] (int m) { return image.getPixelAt ((int) (43.0f + pitch * (float) m + 10.0f), 100); };

    // An on step that is not the current one: its half-strength glow, then the module colour at 0.8.
    auto expected = qel::getCurrentTheme().colour (44);
    for (float alpha : { 0.5f * 0.22f / 3.0f, 0.5f * 0.22f / 2.0f, 0.5f * 0.22f, 0.8f })
        expected = expected.interpolatedWith (c, alpha);
    EXPECT_LE (colourDistance (mid (2), expected), 6);
    // Off steps: white at 0.09 on every fourth step, 0.05 otherwise.
    EXPECT_GT (mid (4).getBrightness(), mid (5).getBrightness());
    EXPECT_LT (mid (5).getBrightness(), 0.2f);
}

TEST_F (DisplayViewTest, FrameBackgroundForEveryModule)
{
    for (int theme : { 0, 3 })
    {
        useTheme (theme);
        for (int m = -1; m <= 10; ++m)
        {
            view.moduleIndex = m;
            const auto image = render (view);
            EXPECT_EQ (image.getPixelAt (5, 120), qel::getCurrentTheme().colour (44)) << theme << " " << m;
        }
    }
}

TEST_F (DisplayViewTest, OutOfRangeModulesShowNoiseInTheClampedColour)
{
    view.moduleIndex = -4;
    auto image = render (view);
    EXPECT_GT (countNear (image, ui::moduleColour (Saturate)), 50);
    EXPECT_EQ (countNear (image, ui::moduleColour (Noise)), 0);

    view.moduleIndex = 11;
    image = render (view);
    EXPECT_GT (countNear (image, ui::moduleColour (Noise)), 50);
    EXPECT_EQ (countNear (image, ui::moduleColour (Saturate)), 0);
}

TEST_F (DisplayViewTest, RandomPicturesRepeatEveryFrameAndOnlyTimeMovesThem)
{
    for (int m : { Reverb, Nova, Noise })
    {
        view.moduleIndex = m;
        view.time = 1.25;
        const auto a = render (view);
        const auto b = render (view);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << m;
    }

    view.moduleIndex = Nova;
    view.time = 0.0;
    const auto before = render (view);
    view.time = 0.5;
    const auto after = render (view);
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 100);
}

// A zero-sized view draws nothing; a small one draws its frame for every module, and its collapsed plot
// spills nowhere; a click writes a step only where the grid has room.
TEST_F (DisplayViewTest, TinyAndEmptyViewsPaint)
{
    StepWrites writes (p);
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 30), juce::Point<int> (60, 20),
                       juce::Point<int> (90, 300) })
        for (int m = -1; m <= 10; ++m)
        {
            view.setSize (size.x, size.y);
            view.moduleIndex = m;
            const auto image = render (view);
            // Outside the rounded frame's corner, and below the header at its left edge.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << size.toString() << " " << m;
            if (size.y >= 30)
            {
                EXPECT_EQ (image.getPixelAt (5, size.y - 5), qel::getCurrentTheme().colour (44))
                    << size.toString() << " " << m;
            }
            view.mouseDown (mouseAt (view, { 45.0f, 40.0f }));
        }

    // Only the 90 wide view has a grid, ten units of it: the click at 45 is on step 8.
    EXPECT_EQ (writes.steps, std::vector<int> { 8 });
}

// Each module's picture is drawn in its catalogue colour in the plot area, and so are Motion's wave and the
// Delay's stereo taps. Set VELTRA_UI_SNAPSHOTS to a folder to keep the pictures for a look by eye.
TEST_F (DisplayViewTest, EveryModuleDrawsItsPictureInItsColour)
{
    for (int s : { 0, 2, 3, 6, 8, 11, 12, 14 })
        setRaw (p, "mot_s" + juce::String (s), 1.0f);
    p.motionStep = 6;
    view.time = 0.7;
    setRaw (p, "flt_depth", 0.4f);
    setRaw (p, "noi_bits", 6.0f);

    struct Case { int module; const char* id; float value; const char* name; };
    const Case cases[] = {
        { Saturate, nullptr, 0.0f, "0" }, { Orbit, nullptr, 0.0f, "1" }, { Warp, nullptr, 0.0f, "2" },
        { Delay, nullptr, 0.0f, "3" }, { Reverb, nullptr, 0.0f, "4" }, { Nova, nullptr, 0.0f, "5" },
        { Filter, nullptr, 0.0f, "6" }, { Motion, nullptr, 0.0f, "7" }, { Focus, nullptr, 0.0f, "8" },
        { Noise, nullptr, 0.0f, "9" }, { Motion, "mot_shape", 1.0f, "7_wave" }, { Delay, "dly_mode", 1.0f, "3_stereo" },
    };
    const auto folder = snapshotFolder();
    if (folder != juce::File())
        folder.createDirectory();
    for (const auto& c : cases)
    {
        if (c.id != nullptr)
            setRaw (p, c.id, c.value);
        view.moduleIndex = c.module;
        const auto image = render (view);
        EXPECT_GT (countTowards (image, ui::moduleColour (c.module)), 1000) << c.name;
        if (folder != juce::File())
            savePng (image, folder.getChildFile (juce::String ("display_") + c.name + ".png"));
    }
}
