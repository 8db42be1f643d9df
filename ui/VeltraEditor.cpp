#include "VeltraEditor.h"
#include "WindowVisibility.h"

#include "../processor/OutsideFiles.h"
#include "../processor/UserFolders.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

VeltraEditor::VeltraEditor (VeltraProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    qel::loadSavedTheme();
    applyTheme();
    setLookAndFeel (&lookAndFeel);

    content = std::make_unique<veltra::ui::Content> (p, [this] { applyTheme(); });
    addAndMakeVisible (*content);

    // Opaque: the window behind the editor is not painted under it.
    setOpaque (true);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    const int width = readStoredWidth();
    setSize (width, heightForWidth (width));

    initialised = true;
    frames = juce::VBlankAttachment (this, [this] { frame (juce::Time::getMillisecondCounterHiRes()); });
}

VeltraEditor::~VeltraEditor()
{
    stopTimer();
    if (sizeDirty)
        writeWindowSize();
    content.reset();
    setLookAndFeel (nullptr);
}

void VeltraEditor::paint (juce::Graphics& g)
{
    // The content covers the window but for the rounding at its edges; the renderer does not leave out a
    // scaled child on its own, so the fill behind it is left out here, all but a pixel at its edges.
    if (content != nullptr)
        g.excludeClipRegion (content->getBoundsInParent().reduced (1));
    g.fillAll (qel::getCurrentTheme().colour (2));
}

void VeltraEditor::resized()
{
    if (content == nullptr)
        return;

    content->setBounds (0, 0, designWidth, designHeight);
    const float scale = (float) getWidth() / (float) designWidth;
    content->setTransform (juce::AffineTransform::scale (scale));

    if (initialised)
    {
        sizeDirty = true;
        saveCountdown = saveDelayTicks;
        startTimer (tickMs);
    }
}

void VeltraEditor::frame (double nowMs)
{
    const double elapsed = lastFrameMs < 0.0 ? tickPeriodMs : nowMs - lastFrameMs;
    lastFrameMs = nowMs;
    frameBacklogMs = juce::jlimit (0.0, 2.0 * tickPeriodMs, frameBacklogMs + elapsed);
    while (frameBacklogMs >= tickPeriodMs)
    {
        frameBacklogMs -= tickPeriodMs;
        tick();
    }
}

void VeltraEditor::tick()
{
    // A window that cannot be seen is neither animated nor repainted; whether it can is asked of the window
    // system every few ticks while it is seen, and every eight while it is not.
    if (--checkCountdown <= 0)
    {
        onScreen = veltra::ui::isOnScreen (*this);
        checkCountdown = onScreen ? seenCheckTicks : unseenTicks;
    }

    if (content != nullptr && onScreen)
        content->tick();
}

void VeltraEditor::timerCallback()
{
    // The deferred save of the window's width, about a second after the last resize.
    if (sizeDirty && saveCountdown > 0 && --saveCountdown == 0)
    {
        writeWindowSize();
        sizeDirty = false;
    }
    if (! sizeDirty)
        stopTimer();
}

void VeltraEditor::applyTheme()
{
    const auto& theme = qel::getCurrentTheme();
    qel::isLightTheme.exchange (theme.isLight);
    qel::accent()[0] = theme.colour (22);
    qel::accent()[1] = theme.colour (23);
    lookAndFeel.setupColours();
    sendLookAndFeelChange();
}

juce::File VeltraEditor::getWindowSizeFile()
{
    return veltra::getBrandFolder().getChildFile ("window_VELTRA-NIMBO.txt");
}

int VeltraEditor::parseStoredWidth (const juce::String& text)
{
    // A sign and leading digits as the C library reads them, but stopping before the number can overflow:
    // anything past the limits is out of range however long it is.
    const auto trimmed = text.trim();
    auto t = trimmed.getCharPointer();
    bool negative = false;
    if (*t == '+' || *t == '-')
        negative = (t.getAndAdvance() == '-');

    juce::int64 value = 0;
    while (*t >= '0' && *t <= '9' && value <= maxWidth)
        value = value * 10 + (t.getAndAdvance() - '0');

    if (negative)
        value = -value;
    return value >= minWidth && value <= maxWidth ? (int) value : designWidth;
}

int VeltraEditor::readStoredWidth()
{
    // A missing file, a folder, anything but a file, and a text no settings file holds read as "", the
    // default width.
    return parseStoredWidth (veltra::readSettingsText (getWindowSizeFile()));
}

int VeltraEditor::heightForWidth (int width)
{
    return juce::roundToInt ((float) width * (float) designHeight / (float) designWidth);
}

void VeltraEditor::writeWindowSize()
{
    // Through a temporary file beside the target; a failed write waits for the next resize.
    getWindowSizeFile().replaceWithText (juce::String (getWidth()));
}
