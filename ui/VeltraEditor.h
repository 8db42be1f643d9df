#pragma once

#include "Content.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The processor's window: the 1200 x 700 content scaled to the window width, kept at that aspect ratio,
// animated in ticks of 1/30 s paced by the display's frames, and the window width remembered for the next
// editor. Its timer runs only while a resize waits to be saved.
class VeltraEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit VeltraEditor (VeltraProcessor& processor);
    ~VeltraEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // One display frame at `nowMs` (milliseconds on the high-resolution counter): the animation advances by
    // as many whole ticks as the time since the last frame holds, at most two after a stall.
    void frame (double nowMs);
    // One tick of the animation: the content moves on, if its window can be seen.
    void tick();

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
    static constexpr double tickPeriodMs = 1000.0 * veltra::ui::Content::tickSeconds;
    // While its window cannot be seen the editor only looks at it again every 8 ticks.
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
    double lastFrameMs = -1.0, frameBacklogMs = 0.0;
    // Calls frame() at each frame of the display the window is on, with no timer of the editor's own: the
    // window system wakes for those frames anyway.
    juce::VBlankAttachment frames;

private:
    void writeWindowSize();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraEditor)
};
