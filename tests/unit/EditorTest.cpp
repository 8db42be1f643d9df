#include "NotFiles.h"
#include "OutsideCallsRecorder.h"
#include "UiTestHelpers.h"

#include "ui/VeltraEditor.h"
#include "processor/UserFolders.h"

#include <gtest/gtest.h>

using namespace veltra;
using namespace veltra::test;

namespace
{
struct EditorTest : ::testing::Test
{
    ThemeGuard themeGuard;
    SharedLogoGuard logoGuard;
    OutsideCallsRecorder outside;
    VeltraProcessor p;

    void SetUp() override
    {
        clearUserFiles();
        VeltraEditor::getWindowSizeFile().deleteRecursively();
    }

    void TearDown() override
    {
        clearUserFiles();
        VeltraEditor::getWindowSizeFile().deleteRecursively();
    }

    static void ticks (VeltraEditor& editor, int n)
    {
        for (int i = 0; i < n; ++i)
            editor.timerCallback();
    }

    static juce::File sizeFile() { return VeltraEditor::getWindowSizeFile(); }
};
} // namespace

TEST_F (EditorTest, CreateEditorGivesTheScaledContentInAResizableFixedAspectWindow)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (p.createEditor());
    auto* editor = dynamic_cast<VeltraEditor*> (created.get());
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 1200);
    EXPECT_EQ (editor->getHeight(), 700);
    ASSERT_NE (editor->content, nullptr);
    EXPECT_EQ (editor->content->getParentComponent(), editor);
    EXPECT_EQ (editor->content->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));
    EXPECT_TRUE (editor->content->isVisible());
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ (&editor->content->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_FALSE (editor->isTimerRunning());   // it runs only while a resize waits to be saved
    EXPECT_FALSE (editor->frames.isEmpty());
    EXPECT_TRUE (editor->initialised);
    EXPECT_FALSE (editor->sizeDirty);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMinimumHeight(), 420);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1120);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1200.0 / 700.0);

    // A host asking for more than the limits gets the largest window of the right shape.
    editor->setBoundsConstrained ({ 0, 0, 2400, 1400 });
    EXPECT_EQ (editor->getWidth(), 1920);
    EXPECT_EQ (editor->getHeight(), 1120);
    editor->setBoundsConstrained ({ 0, 0, 300, 175 });
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 420);
}

TEST_F (EditorTest, ContentScalesWithTheWidthAndClicksArriveInDesignUnits)
{
    VeltraEditor editor (p);
    editor.setSize (960, 560);
    const auto t = editor.content->getTransform();
    EXPECT_FLOAT_EQ (t.mat00, 0.8f);
    EXPECT_FLOAT_EQ (t.mat11, 0.8f);
    EXPECT_FLOAT_EQ (t.mat01, 0.0f);
    EXPECT_EQ (editor.content->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));

    const auto inside = editor.content->getLocalPoint (&editor, juce::Point<float> (480.0f, 280.0f));
    EXPECT_NEAR (inside.x, 600.0f, 1.0e-3);
    EXPECT_NEAR (inside.y, 350.0f, 1.0e-3);
    editor.setVisible (true);
    EXPECT_EQ (editor.getComponentAt (930, 23), &editor.content->settingsButton);
}

TEST_F (EditorTest, WindowSizeFileTable)
{
    struct Case
    {
        const char* text;
        int width, height;
    };
    const Case cases[] = {
        { "1920", 1920, 1120 }, { "720", 720, 420 },     { "1921", 1200, 700 },     { "719", 1200, 700 },
        { "0", 1200, 700 },     { "-1000", 1200, 700 },  { "letters", 1200, 700 },  { "", 1200, 700 },
        { " 1000 \r\n", 1000, 583 }, { "900abc", 900, 525 }, { "721", 721, 421 },   { "726", 726, 424 },
        { "738", 738, 430 },    { "+1000", 1000, 583 },  { "1 000", 1200, 700 },    { "12.5e2", 1200, 700 },
        { "99999999999999999999999", 1200, 700 }, { "00001000", 1000, 583 }, { "-", 1200, 700 },
        { "4294968296", 1200, 700 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (sizeFile().replaceWithText (c.text, false, false, "\r\n"));
        EXPECT_EQ (VeltraEditor::parseStoredWidth (c.text), c.width) << c.text;
        VeltraEditor editor (p);
        EXPECT_EQ (editor.getWidth(), c.width) << c.text;
        EXPECT_EQ (editor.getHeight(), c.height) << c.text;
    }

    // No file, or a folder in its place.
    sizeFile().deleteFile();
    EXPECT_EQ (VeltraEditor::readStoredWidth(), 1200);
    ASSERT_TRUE (sizeFile().createDirectory());
    {
        VeltraEditor editor (p);
        EXPECT_EQ (editor.getWidth(), 1200);
    }
    EXPECT_TRUE (sizeFile().isDirectory());
}

// The window-size file is read only when it is a file of a few bytes of text: anything else opens the
// default size.
TEST_F (EditorTest, WindowSizeFileIsReadOnlyWhenItIsASmallTextFile)
{
    struct Case { const char* what; juce::MemoryBlock bytes; int width; };
    auto bytes = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    auto raw = [] (const char* b, size_t n) { return juce::MemoryBlock (b, n); };
    const Case cases[] = {
        { "64 bytes", bytes ("1000" + juce::String::repeatedString (" ", 60)), 1000 },
        { "65 bytes", bytes ("1000" + juce::String::repeatedString (" ", 61)), 1200 },
        { "two megabytes", bytes ("1000" + juce::String::repeatedString ("0", 2 << 20)), 1200 },
        { "UTF-16 little-endian", raw ("\xff\xfe" "9\0" "0\0" "0\0", 8), 900 },
        { "lone continuation bytes", raw ("\x80\x80\x80" "1000", 7), 1200 },
        { "cut-off sequence", raw ("1000 \xe3\x81", 7), 1200 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (sizeFile().replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
        EXPECT_EQ (VeltraEditor::readStoredWidth(), c.width) << c.what;
    }

   #if ! JUCE_WINDOWS
    ASSERT_TRUE (makeFifo (sizeFile()));
    EXPECT_TRUE (returnsWithoutAWriter (sizeFile(), [this]
    {
        VeltraEditor editor (p);
        EXPECT_EQ (editor.getWidth(), 1200) << "FIFO";
    }));
    for (const char* device : { "/dev/zero", "/dev/urandom" })
    {
        ASSERT_TRUE (makeLink (sizeFile(), device));
        VeltraEditor editor (p);
        EXPECT_EQ (editor.getWidth(), 1200) << device;
    }
   #endif
}

TEST_F (EditorTest, SizeFileLivesInTheBrandFolder)
{
    EXPECT_EQ (sizeFile().getFileName(), "window_VELTRA-NIMBO.txt");
    EXPECT_EQ (sizeFile().getParentDirectory(), getBrandFolder());
    EXPECT_TRUE (sizeFile().getFullPathName().endsWith (
        juce::String ("ORVENHAUS/QEL/window_VELTRA-NIMBO.txt").replaceCharacter ('/', juce::File::getSeparatorChar())));
}

TEST_F (EditorTest, OpeningAndClosingWithoutAResizeLeavesTheFileAlone)
{
    {
        VeltraEditor editor (p);
        ticks (editor, 45);
    }
    EXPECT_FALSE (sizeFile().exists());

    sizeFile().replaceWithText (" 1000 \n", false, false, nullptr);
    const auto written = sizeFile().getLastModificationTime();
    {
        VeltraEditor editor (p);
        EXPECT_EQ (editor.getWidth(), 1000);
        ticks (editor, 45);
    }
    EXPECT_EQ (sizeFile().loadFileAsString(), " 1000 \n");
    EXPECT_EQ (sizeFile().getLastModificationTime(), written);
}

TEST_F (EditorTest, AResizeIsSavedOnceAboutASecondAfterItSettles)
{
    VeltraEditor editor (p);

    editor.setSize (1000, 583);
    EXPECT_TRUE (editor.sizeDirty);
    EXPECT_TRUE (editor.isTimerRunning());
    ticks (editor, 29);
    EXPECT_FALSE (sizeFile().exists());

    // A further resize starts the count again.
    editor.setSize (1100, 642);
    ticks (editor, 29);
    EXPECT_FALSE (sizeFile().exists());
    ticks (editor, 1);
    EXPECT_EQ (sizeFile().loadFileAsString(), "1100");
    EXPECT_FALSE (editor.sizeDirty);
    EXPECT_FALSE (editor.isTimerRunning());

    sizeFile().deleteFile();
    ticks (editor, 60);
    EXPECT_FALSE (sizeFile().exists());
}

TEST_F (EditorTest, ClosingSoonAfterAResizeWritesAtOnce)
{
    {
        VeltraEditor editor (p);
        editor.setSize (800, 467);
        ticks (editor, 5);
        EXPECT_FALSE (sizeFile().exists());
    }
    EXPECT_EQ (sizeFile().loadFileAsString(), "800");

    VeltraEditor next (p);
    EXPECT_EQ (next.getWidth(), 800);
    EXPECT_EQ (next.getHeight(), 467);
}

TEST_F (EditorTest, AFailedWriteIsNotRetriedUntilTheNextResize)
{
    VeltraEditor editor (p);
    // A folder with something in it where the file goes: the write fails.
    ASSERT_TRUE (sizeFile().getChildFile ("keep").create());
    editor.setSize (900, 525);
    ticks (editor, 30);
    EXPECT_FALSE (editor.sizeDirty);
    EXPECT_TRUE (sizeFile().isDirectory());
    ticks (editor, 60);
    EXPECT_FALSE (editor.sizeDirty);
}

TEST_F (EditorTest, ApplyThemeSetsTheSharedLookFromTheCurrentTheme)
{
    VeltraEditor editor (p);
    for (int i : { 3, 1, 0, 2 })
    {
        qel::currentThemeIndex = i;
        editor.applyTheme();
        const auto& t = qel::themes[i];
        EXPECT_EQ (qel::isLightTheme.load(), t.isLight);
        EXPECT_EQ (qel::accent()[0], t.colour (22));
        EXPECT_EQ (qel::accent()[1], t.colour (23));
        EXPECT_EQ (editor.lookAndFeel.findColour (juce::TextEditor::focusedOutlineColourId), t.colour (22));
    }

    // An index out of range is clamped.
    qel::currentThemeIndex = 17;
    editor.applyTheme();
    EXPECT_EQ (qel::accent()[0], qel::themes[3].colour (22));
}

TEST_F (EditorTest, TheEditorReadsTheThemeFileWhenItOpens)
{
    qel::currentThemeIndex = 0;
    getProductFolder().getChildFile ("tema.txt").replaceWithText ("borgona");
    VeltraEditor editor (p);
    EXPECT_EQ (qel::currentThemeIndex, 2);
    EXPECT_EQ (qel::accent()[0], qel::themes[2].colour (22));
}

TEST_F (EditorTest, AreaOutsideTheContentShowsThemeColourTwo)
{
    for (int theme = 0; theme < qel::numThemes; ++theme)
    {
        qel::currentThemeIndex = theme;
        VeltraEditor editor (p);
        editor.setSize (1200, 800);   // forced past the aspect ratio: the content ends at 700
        const auto image = render (editor);
        const auto outside2 = qel::themes[theme].colour (2);
        for (auto pt : { juce::Point<int> (5, 705), juce::Point<int> (600, 750), juce::Point<int> (1100, 760) })
            EXPECT_EQ (image.getPixelAt (pt.x, pt.y), outside2) << theme << " " << pt.toString();
        EXPECT_NE (image.getPixelAt (600, 690), outside2) << theme;

        // Wider than the shape: the scaled content still covers everything above its bottom edge.
        editor.setSize (1200, 650);
        const auto cut = render (editor);
        EXPECT_NE (cut.getPixelAt (600, 640), outside2);
    }
}

TEST_F (EditorTest, RendersInEveryThemeAtBothSizes)
{
    // Set VELTRA_UI_SNAPSHOTS to a folder to keep the pictures for a look by eye.
    const auto folder = snapshotFolder();
    if (folder != juce::File())
        folder.createDirectory();

    for (int theme = 0; theme < qel::numThemes; ++theme)
    {
        for (int width : { 1200, 960 })
        {
            qel::currentThemeIndex = theme;
            p.inputLevels[0] = 0.3f;
            p.inputLevels[1] = 0.1f;
            p.outputLevels[0] = 0.5f;
            p.outputLevels[1] = 0.05f;
            VeltraEditor editor (p);
            editor.setSize (width, VeltraEditor::heightForWidth (width));
            ticks (editor, 3);
            const auto image = render (editor);
            ASSERT_EQ (image.getWidth(), width);

            // The content covers the whole window: no editor fill shows anywhere along the edges.
            const auto fill = qel::themes[theme].colour (2);
            int edgeFill = 0;
            for (int x = 0; x < width - 20; x += 7)
                edgeFill += (image.getPixelAt (x, image.getHeight() - 1) == fill) ? 1 : 0;
            EXPECT_LT (edgeFill, (width - 20) / 7) << theme;

            // The header rule at y 58 scales with the window.
            const int ruleY = (int) std::floor (58.0f * (float) width / 1200.0f);
            const auto rule = qel::themes[theme].colour (8);
            EXPECT_LE (colourDistance (image.getPixelAt (width / 2 - 200, ruleY), rule), 40) << theme << " " << width;

            if (folder != juce::File())
                savePng (image, folder.getChildFile (juce::String::formatted ("editor-%d-%s.png", width, qel::themes[theme].key)));
        }
    }
    // The advanced panel in place of the galaxy and the side panel.
    {
        qel::currentThemeIndex = 0;
        VeltraEditor editor (p);
        editor.content->sidePanel.onAdvanced();
        const auto image = render (editor);
        EXPECT_NE (image.getPixelAt (600, 300), qel::themes[0].colour (2));
        if (folder != juce::File())
            savePng (image, folder.getChildFile ("editor-1200-advanced.png"));
    }

    for (auto& level : p.inputLevels)
        level = 0.0f;
    for (auto& level : p.outputLevels)
        level = 0.0f;
}

// Every text of the editor, in both views, is drawn in the faces compiled into it.
TEST_F (EditorTest, EveryTextIsDrawnInTheEmbeddedFaces)
{
    VeltraEditor editor (p);
    for (bool advanced : { false, true })
    {
        if (advanced)
            editor.content->sidePanel.onAdvanced();

        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        GlyphFaceRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            editor.paintEntireComponent (g, false);
        }
        EXPECT_GT (recorder.faces.size(), 100) << advanced;
        EXPECT_EQ (foreignFaces (recorder.faces).joinIntoString (", "), "") << advanced;
    }
}
