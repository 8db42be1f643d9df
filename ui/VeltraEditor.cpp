#include "VeltraEditor.h"
#include "WindowVisibility.h"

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

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    const int width = readStoredWidth();
    setSize (width, heightForWidth (width));

    initialised = true;
    startTimer (tickMs);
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
    }
}

void VeltraEditor::timerCallback()
{
    // A window that cannot be seen is neither animated nor repainted: its timer then runs 8 times slower,
    // only to notice when it is seen again and to go on with the deferred save.
    const bool slow = getTimerInterval() == tickMs * unseenTicks;
    if (! onScreen || --checkCountdown <= 0)
    {
        onScreen = veltra::ui::isOnScreen (*this);
        checkCountdown = seenCheckTicks;
    }

    if (content != nullptr && onScreen)
        content->tick();

    const int interval = onScreen || getPeer() == nullptr ? tickMs : tickMs * unseenTicks;
    if (isTimerRunning() && getTimerInterval() != interval)
        startTimer (interval);

    if (sizeDirty && saveCountdown > 0)
    {
        saveCountdown = juce::jmax (0, saveCountdown - (slow ? unseenTicks : 1));
        if (saveCountdown == 0)
        {
            writeWindowSize();
            sizeDirty = false;
        }
    }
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
    const auto file = getWindowSizeFile();
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return designWidth;
    return parseStoredWidth (file.loadFileAsString());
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
