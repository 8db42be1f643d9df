// The editor's life under load, as a validator drives a plug-in: editors opened and closed hundreds of
// times, headless and in a real window, while one thread sets parameters and reads their texts (as a host
// does from a background thread), another processes audio, and the message thread loads programs and
// restores states among the openings. The counts are fixed, so the run never depends on timing; what it
// checks is that nothing crashes, that the sanitizers (this test runs in the ASan/UBSan and TSan builds)
// find nothing, and that audio and texts stay sound.
#include "OutsideCallsRecorder.h"
#include "UiTestHelpers.h"

#include "ui/VeltraEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

using namespace veltra;
using namespace veltra::test;

namespace juce
{
// JUCE's own step of its message loop (the test program runs no modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Sets parameters and reads their texts through the host interface of the parameters, a few at a time, at
// least one round and then until told to stop. Counts texts that came out empty.
struct HostThread
{
    VeltraProcessor& p;
    std::atomic<bool>& stop;
    std::atomic<int> rounds { 0 }, emptyTexts { 0 };
    std::thread thread { [this] { run(); } };

    void run()
    {
        std::mt19937 rng (21);
        const auto& params = p.getParameters();
        std::uniform_int_distribution<int> pick (0, params.size() - 1);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        do
        {
            for (int k = 0; k < 8; ++k)
            {
                auto* param = params[pick (rng)];
                const float v = unit (rng);
                if (k % 2 == 0)
                {
                    // As automation from the host's side: a gesture around the new value.
                    param->beginChangeGesture();
                    param->setValueNotifyingHost (v);
                    param->endChangeGesture();
                }
                const auto text = param->getText (v, 1024);
                const auto current = param->getCurrentValueAsText();
                param->getValueForText (text);
                param->getName (512);
                param->getLabel();
                if (text.isEmpty() || current.isEmpty())
                    ++emptyTexts;
            }
            ++rounds;
            // Leaves the message thread room on a machine with few cores.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        } while (! stop);
    }
};

// Processes blocks of a quiet buzz, at least one and then until told to stop; notes any non-finite output.
struct AudioThread
{
    VeltraProcessor& p;
    std::atomic<bool>& stop;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread thread { [this] { run(); } };

    void run()
    {
        juce::AudioBuffer<float> b (2, 256);
        juce::MidiBuffer midi;
        do
        {
            const int n = blocks;
            for (int i = 0; i < b.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    b.setSample (c, i, 0.3f * (float) ((n * 256 + i) % 97) / 97.0f - 0.15f);
            p.processBlock (b, midi);
            if (! allFinite (b))
                finite = false;
            ++blocks;
            // About the pace of a device's blocks (256 samples at 48 kHz).
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        } while (! stop);
    }
};

// Delivers the messages that arrive within `ms` milliseconds: the knobs' async updates, the timers and
// the window's events.
void pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool displayAvailable()
{
    return std::getenv ("DISPLAY") != nullptr;
}

// ThreadSanitizer makes every opening, above all the paints a window brings, some hundred times slower
// than the other builds do: it gets fewer of them.
#if defined(__SANITIZE_THREAD__)
constexpr bool threadSanitizer = true;
#else
constexpr bool threadSanitizer = false;
#endif

struct EditorStress : ::testing::Test
{
    ThemeGuard themeGuard;
    SharedLogoGuard logoGuard;
    VeltraProcessor p;
    juce::MemoryBlock savedState;
    std::mt19937 rng { 4 };
    double now = 1000.0;

    void SetUp() override
    {
        clearUserFiles();
        VeltraEditor::getWindowSizeFile().deleteFile();
        p.prepareToPlay (48000.0, 256);
        p.setCurrentProgram (3);
        p.getStateInformation (savedState);
    }

    void TearDown() override
    {
        clearUserFiles();
        VeltraEditor::getWindowSizeFile().deleteFile();
    }

    // What a user and a host do to an open editor: animation frames, another module selected (its knobs
    // rebuilt while their parameters move), the advanced panel opened or closed, and now and then a
    // program change or a state restore through the processor, as a host sends them.
    void workWith (VeltraEditor& editor, int cycle)
    {
        auto& content = *editor.content;
        for (int f = 0; f < 3; ++f)
            editor.frame (now += VeltraEditor::tickPeriodMs);

        content.select ((int) (rng() % 10));
        if (cycle % 5 == 1)
            content.sidePanel.onAdvanced();
        if (cycle % 5 == 3 && content.advancedPanel.isVisible())
            content.advancedPanel.onClose();

        if (cycle % 6 == 2)
            p.setCurrentProgram ((int) (rng() % (unsigned) p.getNumPrograms()));
        if (cycle % 6 == 4)
            p.setStateInformation (savedState.getData(), (int) savedState.getSize());

        editor.frame (now += VeltraEditor::tickPeriodMs);
    }

    void runCycles (int cycles, bool inWindow)
    {
        std::atomic<bool> stop { false };
        HostThread host { p, stop };
        AudioThread audio { p, stop };
        // A host's window that outlives the editors put into it: what the editor registered with its peer
        // (the frame attachment above all) must leave with the editor.
        juce::DocumentWindow hostWindow ("VELTRA NIMBO stress", juce::Colours::black, 0, inWindow);
        hostWindow.setUsingNativeTitleBar (true);
        hostWindow.setVisible (inWindow);

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            // Opened as a host opens it, so the processor knows its editor.
            std::unique_ptr<juce::AudioProcessorEditor> created (p.createEditorIfNeeded());
            auto* editor = dynamic_cast<VeltraEditor*> (created.get());
            if (editor == nullptr)
            {
                ADD_FAILURE() << "no editor";
                break;
            }

            // In a window of its own every other time, else in the host's window.
            const bool ownWindow = inWindow && cycle % 2 == 1;
            if (inWindow)
            {
                // Small: the window's life is what counts here, and the paints that every opening brings are
                // slow in the sanitizer builds at full size. The resize also starts the editor's timer.
                editor->setSize (240, 140);
                if (ownWindow)
                {
                    editor->addToDesktop (0);
                    editor->setVisible (true);
                }
                else
                {
                    hostWindow.setContentNonOwned (editor, true);
                }
            }

            workWith (*editor, cycle);
            // The knobs' updates from the other threads, the tree's timer and the window's paints arrive.
            pump (2);

            // A menu left open when the window goes (not under ThreadSanitizer, where showing one takes seconds:
            // what could go wrong here is a use after free, the ASan build's to find).
            if (inWindow && ! threadSanitizer && cycle % 10 == 7)
            {
                editor->content->settingsButton.onClick();
                pump (1);
            }
            // Now and then the editor is drawn whole, as its window would show it.
            if (! inWindow && cycle % 75 == 0)
                render (*editor);

            // Closed as a host closes it; whatever the editor left queued arrives after it is gone.
            if (inWindow && ! ownWindow)
                hostWindow.clearContentComponent();
            p.editorBeingDeleted (editor);
            created.reset();
            pump (1);

            // Between two openings the host goes on with program and state calls.
            if (cycle % 9 == 0)
                p.setStateInformation (savedState.getData(), (int) savedState.getSize());
        }

        juce::PopupMenu::dismissAllActiveMenus();
        stop = true;
        host.thread.join();
        audio.thread.join();
        pump (5);

        EXPECT_TRUE (audio.finite);
        EXPECT_EQ (host.emptyTexts.load(), 0);
        EXPECT_GT (host.rounds.load(), 0);
        EXPECT_GT (audio.blocks.load(), 0);
        EXPECT_EQ (p.getActiveEditor(), nullptr);
    }
};
} // namespace

TEST_F (EditorStress, HeadlessEditorsOpenAndCloseWhileParametersMoveAndTextsAreRead)
{
    runCycles (threadSanitizer ? 200 : 300, false);
}

TEST_F (EditorStress, WindowedEditorsOpenAndCloseWhileParametersMoveAndTextsAreRead)
{
    if (! displayAvailable())
        GTEST_SKIP() << "no display for a real window";
   #if JUCE_WINDOWS
    // Under Wine every real window takes about two seconds to close, so hundreds of openings take minutes.
    GTEST_SKIP() << "real windows under Wine: the Linux build runs this";
   #endif
    runCycles (threadSanitizer ? 12 : 200, true);
}
