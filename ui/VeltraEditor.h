#pragma once

#include "Content.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The processor's window: the 1200 x 700 content scaled to the window width, kept at that aspect ratio,
// with the editor's one timer and the window width remembered for the next editor.
class VeltraEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit VeltraEditor (VeltraProcessor& processor);
    ~VeltraEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Makes the current theme effective in the shared look and repaints everything.
    void applyTheme();

    static juce::File getWindowSizeFile();
    // The width a window-size file's text asks for, or the default when it holds no usable width.
    static int parseStoredWidth (const juce::String& text);
    static int readStoredWidth();
    // The height that keeps the design's aspect ratio.
    static int heightForWidth (int width);

    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 700;
    static constexpr int minWidth = 720, minHeight = 420, maxWidth = 1920, maxHeight = 1120;
    static constexpr int saveDelayTicks = 30;
    static constexpr int tickMs = 33;
    // While its window cannot be seen the editor only looks at it again every 8 ticks' time.
    static constexpr int unseenTicks = 8;
    // While it is seen, whether its window still is gets checked every 4 ticks (it asks the window system).
    static constexpr int seenCheckTicks = 4;

    qel::qel_default::LookAndFeel lookAndFeel;
    std::unique_ptr<veltra::ui::Content> content;
    bool initialised = false;
    bool sizeDirty = false;
    int saveCountdown = 0;
    bool onScreen = false;
    int checkCountdown = 0;

private:
    void writeWindowSize();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraEditor)
};
