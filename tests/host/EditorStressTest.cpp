// The built plug-in as a validator drives it: its editor opened and closed again and again (in a real
// window, and now and then created without ever being shown), while a background thread reads every
// parameter's texts through the host's parameters and sets values, an audio thread processes blocks, and
// the host's message thread changes programs and restores states among the openings. A few instances
// follow one another, so the plug-in's own JUCE shuts down and starts again between them, as when a host
// unloads and reloads it. The counts are fixed, so the run never depends on timing; this test runs in the
// ASan/UBSan and TSan builds too, with the plug-in built the same way.
#include "HostedPlugin.h"

#include "processor/UserFolders.h"

#include "tests/window/X11Screen.h"

#include <atomic>
#include <functional>
#include <random>
#include <thread>

using namespace veltra::host;

namespace
{
// ThreadSanitizer makes every opening, above all the paints a window brings, some hundred times slower
// than the other builds do: it gets fewer of them.
#if defined(__SANITIZE_THREAD__)
constexpr bool threadSanitizer = true;
#else
constexpr bool threadSanitizer = false;
#endif

// Under Wine every real window takes about two seconds to close: there the editors are opened without being
// shown.
#if JUCE_WINDOWS
constexpr bool showEditors = false;
#else
constexpr bool showEditors = true;
#endif

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Reads the texts of every parameter from another thread, as a validator does: each of JUCE's hosted
// parameters takes a lock of the message thread on its own stack for every text. (JUCE 7.0.5's lock let the
// waiting thread go on, and destroy that lock, before the message thread had signalled it; our builds carry
// the fix.) It sets a few values in between: at least one round, then until told to stop.
struct TextReader
{
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false }, finished { false };
    std::atomic<int> rounds { 0 }, emptyTexts { 0 };
    std::thread thread { [this] { run(); } };

    void run()
    {
        std::mt19937 rng (65);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto params = plugin.getParameters();

        do
        {
            for (auto* param : params)
            {
                const auto text = param->getText (param->getValue(), 1024);
                param->getValueForText (text);
                if (text.isEmpty() || param->getCurrentValueAsText().isEmpty())
                    ++emptyTexts;
            }

            // As automation: the host passes these on to the plug-in with the next block and its timer.
            for (int k = 0; k < 6; ++k)
                params[(int) (rng() % (unsigned) params.size())]->setValue (unit (rng));
            ++rounds;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        } while (! stop);
        finished = true;
    }

    // The thread may be waiting for the message thread to let it in: keep delivering messages until it is done.
    void finish()
    {
        stop = true;
        while (! finished)
            pump (1);
        thread.join();
    }
};

struct AudioRunner
{
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread thread { [this] { run(); } };

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        do
        {
            const int n = blocks;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.2f * std::sin (0.03f * (float) (n * 256 + i)));
            plugin.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;
            ++blocks;
            // About the pace of a device's blocks (256 samples at 48 kHz), leaving the other threads room.
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        } while (! stop);
    }

    void finish()
    {
        stop = true;
        thread.join();
    }
};

// One opening of the editor: in a plain window as a host opens it, or (`shown` false) created and closed
// without ever being put on the screen.
void openAndClose (juce::AudioPluginInstance& plugin, bool shown, const std::function<void()>& whileOpen)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    if (shown)
    {
        juce::DocumentWindow window ("VELTRA NIMBO stress", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);   // the plug-in's view is attached here
        pump (3);
        whileOpen();
        pump (3);
        window.clearContentComponent();
    }
    else
    {
        whileOpen();
    }
    editor.reset();
    pump (2);
}
} // namespace

TEST (HostEditorStress, EditorsOpenAndCloseWhileTextsAreReadAndAudioRuns)
{
    if (! veltra::window::displayAvailable())
        GTEST_SKIP() << "no X display";
    veltra::window::ignoreXErrors();

    constexpr int instances = threadSanitizer ? 3 : 5, openingsPerInstance = threadSanitizer ? 5 : 24;
    std::mt19937 rng (13);

    // The editors open at the smallest width the plug-in keeps: every opening paints the whole editor,
    // which is slow in the sanitizer builds.
    const auto sizeFile = veltra::getBrandFolder().getChildFile ("window_VELTRA-NIMBO.txt");
    ASSERT_TRUE (sizeFile.replaceWithText ("720"));

    for (int instance = 0; instance < instances; ++instance)
    {
        auto plugin = createInstance (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 256);
        plugin->setCurrentProgram (instance % plugin->getNumPrograms());
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        TextReader reader { *plugin };
        AudioRunner audio { *plugin };

        for (int opening = 0; opening < openingsPerInstance; ++opening)
        {
            openAndClose (*plugin, showEditors && opening % 4 != 3, [&]
            {
                // Program changes and state restores come in while the editor is open.
                if (opening % 3 == 1)
                    plugin->setCurrentProgram ((int) (rng() % (unsigned) plugin->getNumPrograms()));
                if (opening % 3 == 2)
                    plugin->setStateInformation (state.getData(), (int) state.getSize());
            });

            // ... and while it is closed.
            if (opening % 4 == 0)
                plugin->setStateInformation (state.getData(), (int) state.getSize());
        }

        reader.finish();
        audio.finish();
        EXPECT_EQ (reader.emptyTexts.load(), 0) << "instance " << instance;
        EXPECT_TRUE (audio.finite.load()) << "instance " << instance;
        EXPECT_GT (reader.rounds.load(), 0);
        EXPECT_GT (audio.blocks.load(), 0);

        plugin->releaseResources();
        pump (20);   // the plug-in's windows and messages go before the instance
        plugin.reset();
    }
    sizeFile.deleteFile();
}
