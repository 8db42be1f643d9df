#include "OutsideCallsRecorder.h"
#include "UiTestHelpers.h"

#include "ui/Content.h"
#include "ui/PresetsMenu.h"
#include "ui/SaveDialog.h"
#include "ui/SettingsMenu.h"
#include "ui/VeltraEditor.h"

#include <gtest/gtest.h>

using namespace veltra;
using namespace veltra::test;

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
struct MenuTest : ::testing::Test
{
    ThemeGuard themeGuard;
    SharedLogoGuard logoGuard;
    OutsideCallsRecorder outside;
    VeltraProcessor p;

    void SetUp() override
    {
        clearUserFiles();
        useTheme (0);
        startHistory (p);
    }

    void TearDown() override { clearUserFiles(); }

    // A user preset file holding the current settings with "sat_drive" at the given value.
    void writeUserPreset (const juce::String& name, float drive)
    {
        setRaw (p, "sat_drive", drive);
        const auto keep = p.presets.currentPresetName;
        ASSERT_TRUE (savePresetFile (p.presets, name));
        p.presets.currentPresetName = keep;
    }

    ui::PresetsMenuRequest request (std::function<void()> onDone = {})
    {
        return { &p.presets, ui::presetMenuFiles(), nullptr, std::move (onDone) };
    }
};

// Draws one element of a menu as the popup's own item and header components do, noting the faces used.
juce::Array<juce::Typeface::Ptr> facesOfMenuElement (juce::LookAndFeel& look, const juce::PopupMenu::Item& item,
                                                     bool highlighted)
{
    juce::Image image (juce::Image::ARGB, 320, 30, true);
    GlyphFaceRecorder recorder (image);
    juce::Graphics g (recorder);
    const juce::Rectangle<int> area (0, 0, 320, 30);
    const juce::PopupMenu::Options options;

    if (item.isSectionHeader)
        look.drawPopupMenuSectionHeaderWithOptions (g, area, item.text, options);
    else
        look.drawPopupMenuItemWithOptions (g, area, highlighted, item, options);
    return recorder.faces;
}

// How long a wait on the window may take before it counts as hung: a bound against a hang, not a verdict,
// since a loaded machine may take seconds to map a window and hand it the focus.
constexpr int hangBoundMs = 60000;

// Runs the message loop until `done` holds, for at most `timeoutMs`: a real window's focus, its buttons'
// clicks and the end of its modal state arrive through it. JUCE offers its loop as a call only to
// programs built for modal loops; its message pump underneath is the same on every platform.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Handles the messages already posted.
void settle()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::StringArray factoryNames (const VeltraProcessor& p)
{
    juce::StringArray names;
    for (const auto& preset : p.presets.factoryPresets)
        names.add (preset.name);
    return names;
}
} // namespace

// ----------------------------------------------------------------------------------------- Presets menu

TEST_F (MenuTest, PresetsMenuWithoutUserFilesListsFactoryPresetsAndTheCommands)
{
    p.presets.loadFactoryPreset (0);
    const auto items = entries (ui::buildPresetsMenu (p.presets, {}));
    const auto names = factoryNames (p);
    ASSERT_EQ (names.size(), 10);
    ASSERT_EQ (items.size(), 1u + 10u + 1u + 2u);

    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "FACTORY");
    for (int i = 0; i < 10; ++i)
    {
        const auto& item = items[(size_t) i + 1];
        EXPECT_EQ (item.id, i + 1);
        EXPECT_EQ (item.text, names[i]);
        EXPECT_TRUE (item.enabled);
        EXPECT_EQ (item.ticked, i == 0) << item.text;
    }
    EXPECT_TRUE (items[11].separator);
    EXPECT_EQ (items[12].id, ui::savePresetItem);
    EXPECT_EQ (items[12].text, "Save preset...");
    EXPECT_EQ (items[13].id, ui::openFolderItem);
    EXPECT_EQ (items[13].text, "Open presets folder");
    EXPECT_FALSE (items[12].ticked || items[13].ticked);
}

TEST_F (MenuTest, UserFilesFollowInSortedOrderAndANameLikeAFactoryPresetTicksBoth)
{
    for (auto* name : { "delta", "Alpha", "charlie", "Default", "bravo" })
        writeUserPreset (name, 0.3f);
    p.presets.loadFactoryPreset (0);

    const auto items = entries (ui::buildPresetsMenu (p.presets, ui::presetMenuFiles()));
    ASSERT_EQ (items.size(), 1u + 10u + 1u + 5u + 1u + 2u);
    EXPECT_TRUE (items[11].header);
    EXPECT_EQ (items[11].text, "MY PRESETS");

    const char* sorted[] = { "Alpha", "bravo", "charlie", "Default", "delta" };
    for (int i = 0; i < 5; ++i)
    {
        const auto& item = items[(size_t) i + 12];
        EXPECT_EQ (item.id, 1000 + i);
        EXPECT_EQ (item.text, sorted[i]);
        EXPECT_EQ (item.ticked, i == 3) << item.text;
    }
    EXPECT_TRUE (items[1].ticked);

    // A state under a name that matches nothing ticks nothing.
    p.presets.currentPresetName = "Somewhere else";
    for (const auto& item : entries (ui::buildPresetsMenu (p.presets, ui::presetMenuFiles())))
        EXPECT_FALSE (item.ticked) << item.text;
}

TEST_F (MenuTest, AtMost4000UserFilesAreListedSoTheirIdsNeverReachTheCommands)
{
    const auto folder = getPresetsFolder();
    for (int i = 0; i < 4003; ++i)
        ASSERT_TRUE (folder.getChildFile (juce::String::formatted ("p%05d.qelp", i)).create());

    const auto files = ui::presetMenuFiles();
    ASSERT_EQ (files.size(), 4000);
    EXPECT_EQ (files.getLast().getFileNameWithoutExtension(), "p03999");

    int userItems = 0, saveItems = 0;
    for (const auto& item : entries (ui::buildPresetsMenu (p.presets, files)))
    {
        if (item.id >= 1000 && item.id < 5000)
            ++userItems;
        if (item.id == ui::savePresetItem)
        {
            ++saveItems;
            EXPECT_EQ (item.text, "Save preset...");
        }
    }
    EXPECT_EQ (userItems, 4000);
    EXPECT_EQ (saveItems, 1);
}

TEST_F (MenuTest, FactoryResultLoadsThePresetAndCallsOnDone)
{
    int done = 0;
    const auto r = request ([&] { ++done; });
    const auto names = factoryNames (p);

    ui::presetsMenuResult (r, 1);
    EXPECT_EQ (p.presets.currentPresetName, names[0]);
    ui::presetsMenuResult (r, 10);
    EXPECT_EQ (p.presets.currentPresetName, names[9]);
    EXPECT_EQ (done, 2);
}

TEST_F (MenuTest, UserResultLoadsTheFileAtThatPositionOfTheListTakenWithTheMenu)
{
    const float drives[] = { 0.11f, 0.22f, 0.33f, 0.44f, 0.55f };
    const char* names[] = { "e1", "e2", "e3", "e4", "e5" };
    for (int i = 0; i < 5; ++i)
        writeUserPreset (names[i], drives[i]);
    setRaw (p, "sat_drive", 0.9f);

    int done = 0;
    const auto r = request ([&] { ++done; });

    // A file added after the menu opened does not shift the numbers.
    writeUserPreset ("a0", 0.99f);
    setRaw (p, "sat_drive", 0.9f);

    ui::presetsMenuResult (r, 1003);
    EXPECT_EQ (p.presets.currentPresetName, "e4");
    EXPECT_NEAR (raw (p, "sat_drive"), 0.44f, 1.0e-4);
    EXPECT_EQ (done, 1);

    // Past the list: nothing loads, and onDone still runs.
    ui::presetsMenuResult (r, 1005);
    ui::presetsMenuResult (r, 4999);
    EXPECT_EQ (p.presets.currentPresetName, "e4");
    EXPECT_NEAR (raw (p, "sat_drive"), 0.44f, 1.0e-4);
    EXPECT_EQ (done, 3);

    // A file that went away meanwhile leaves the settings as they are.
    getPresetsFolder().getChildFile ("e1.qelp").deleteFile();
    ui::presetsMenuResult (r, 1000);
    EXPECT_EQ (p.presets.currentPresetName, "e4");
    EXPECT_EQ (done, 4);
}

TEST_F (MenuTest, DismissalAndUnknownResultsDoNothing)
{
    int done = 0;
    const auto r = request ([&] { ++done; });
    const auto before = p.apvts.copyState().toXmlString();
    const auto name = p.presets.currentPresetName;

    for (int result : { 0, -1, 5002, 9999 })
        ui::presetsMenuResult (r, result);

    EXPECT_EQ (done, 0);
    EXPECT_EQ (p.presets.currentPresetName, name);
    EXPECT_EQ (p.apvts.copyState().toXmlString(), before);
    EXPECT_EQ (outside.dialogsShown, 0);
    EXPECT_TRUE (outside.openedFolders.isEmpty());
}

TEST_F (MenuTest, OpenPresetsFolderRecreatesAMissingFolderAndOpensIt)
{
    int done = 0;
    const auto r = request ([&] { ++done; });
    getPresetsFolder().deleteRecursively();
    const auto folder = getProductFolder().getChildFile ("Presets");
    ASSERT_FALSE (folder.exists());

    ui::presetsMenuResult (r, ui::openFolderItem);

    ASSERT_EQ (outside.openedFolders.size(), 1);
    EXPECT_EQ (outside.openedFolders[0], folder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (done, 0);
}

TEST_F (MenuTest, ShowingThePresetsMenuTargetsTheComponentAndActsOnItsResult)
{
    juce::Component target;
    int done = 0;
    ui::showPresetsMenu (p.presets, &target, [&] { ++done; });

    ASSERT_EQ (outside.menus.size(), 1u);
    EXPECT_EQ (outside.menus[0].target, &target);
    EXPECT_EQ (entries (outside.menus[0].menu).front().text, "FACTORY");

    outside.menus[0].done (1);
    EXPECT_EQ (p.presets.currentPresetName, "Default");
    EXPECT_EQ (done, 1);
}

// Headers in Poppins Bold and entries in Poppins Regular, as drawn by the editor's look.
TEST_F (MenuTest, EveryMenuElementDrawsInTheEmbeddedFaces)
{
    writeUserPreset ("Mine", 0.5f);
    qel::qel_default::LookAndFeel look;
    auto* gfx = qel::SharedGfx::getInstance();

    struct Menu { const char* what; juce::PopupMenu menu; int headers; };
    const Menu menus[] = {
        { "presets", ui::buildPresetsMenu (p.presets, ui::presetMenuFiles()), 2 },
        { "settings", ui::buildSettingsMenu(), 0 },
    };

    for (const auto& m : menus)
    {
        int headers = 0, entries = 0;
        for (juce::PopupMenu::MenuItemIterator it (m.menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;

            const auto trace = juce::String (m.what) + ": " + item.text;
            for (bool highlighted : { false, true })
            {
                const auto faces = facesOfMenuElement (look, item, highlighted);
                EXPECT_FALSE (faces.isEmpty()) << trace;
                EXPECT_EQ (foreignFaces (faces).joinIntoString (", "), "") << trace;
                for (const auto& face : faces)
                    EXPECT_EQ (face, item.isSectionHeader ? gfx->bold : gfx->regular) << trace;
            }
            ++(item.isSectionHeader ? headers : entries);
        }
        EXPECT_EQ (headers, m.headers) << m.what;
        EXPECT_GE (entries, 4) << m.what;
    }
}

// ----------------------------------------------------------------------------------------- Save dialog

TEST_F (MenuTest, TheSaveDialogDrawsEveryTextInTheEmbeddedFaces)
{
    VELTRA_NEEDS_DISPLAY();
    juce::Component target;
    qel::qel_default::LookAndFeel look;
    target.setLookAndFeel (&look);
    auto* gfx = qel::SharedGfx::getInstance();

    {
        ui::SaveDialog dialog ("Default", &target);
        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        GlyphFaceRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            dialog.paintEntireComponent (g, false);
        }
        EXPECT_EQ (foreignFaces (recorder.faces).joinIntoString (", "), "");
        EXPECT_TRUE (recorder.faces.contains (gfx->bold));      // title and buttons
        EXPECT_TRUE (recorder.faces.contains (gfx->regular));   // message and the name
    }
    target.setLookAndFeel (nullptr);
}

// The alert window colours its fields' outline itself; the save dialog's follows the theme instead.
TEST_F (MenuTest, TheSaveDialogFieldOutlineFollowsTheTheme)
{
    VELTRA_NEEDS_DISPLAY();
    juce::Component target;
    qel::qel_default::LookAndFeel look;
    target.setLookAndFeel (&look);

    for (int theme = 0; theme < 4; ++theme)
    {
        useTheme (theme);
        look.setupColours();
        ui::SaveDialog dialog ("Default", &target);
        auto* field = dialog.getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->findColour (juce::TextEditor::outlineColourId), qel::palette()[3]) << theme;

        // In an alert window the outline is the field's bottom line.
        const auto image = render (*field);
        EXPECT_LE (colourDistance (image.getPixelAt (field->getWidth() / 2, field->getHeight() - 1),
                                   qel::palette()[3]), 3) << theme;
    }
    target.setLookAndFeel (nullptr);
}

TEST_F (MenuTest, SaveDialogAsksForANameWithSaveOnReturnAndCancelOnEscape)
{
    VELTRA_NEEDS_DISPLAY();
    juce::Component target;
    qel::qel_default::LookAndFeel look;
    target.setLookAndFeel (&look);
    p.presets.loadFactoryPreset (0);

    ui::presetsMenuResult ({ &p.presets, {}, &target, {} }, ui::savePresetItem);
    ASSERT_EQ (outside.dialogsShown, 1);
    auto& dialog = *outside.dialog;

    EXPECT_EQ (dialog.getName(), "Save preset");
    EXPECT_EQ (&dialog.getLookAndFeel(), &look);
    ASSERT_NE (dialog.getTextEditor ("name"), nullptr);
    EXPECT_EQ (dialog.typedName(), "My preset");
    EXPECT_FALSE (dialog.getTextEditor ("name")->getPasswordCharacter() != 0);
    // The field takes no longer a name than is saved: typing past it adds nothing.
    auto* field = dialog.getTextEditor ("name");
    field->selectAll();
    field->insertTextAtCaret (juce::String::repeatedString ("n", maxPresetNameCharacters + 20));
    EXPECT_EQ (dialog.typedName().length(), maxPresetNameCharacters);
    EXPECT_TRUE (savePresetFile (p.presets, dialog.typedName()));
    field->setText ("My preset", false);
    ASSERT_EQ (dialog.getNumButtons(), 2);
    std::vector<juce::Button*> buttons;
    for (auto* child : dialog.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (b);
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->getButtonText(), "SAVE");
    EXPECT_EQ (buttons[1]->getButtonText(), "CANCEL");
    EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (buttons[1]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

    // A button ends the dialog with its command id as the result.
    EXPECT_EQ (buttons[0]->getCommandID(), 1);
    EXPECT_EQ (buttons[1]->getCommandID(), 0);

    outside.dialog.reset();
    target.setLookAndFeel (nullptr);
}

// In a real window, opened as the menu opens it: the dialog has the keyboard at once, on its name field
// with the name selected, so that typing replaces it; Escape and Return then pass through the field and end
// the dialog as CANCEL and SAVE do.
TEST_F (MenuTest, TheSaveDialogTakesTheKeyboardWithItsNameSelected)
{
    VELTRA_NEEDS_DISPLAY();
    ui::outsideCalls().showDialog = outside.saved.showDialog;
    juce::Component target;
    qel::qel_default::LookAndFeel look;
    target.setLookAndFeel (&look);
    p.presets.loadFactoryPreset (0);
    const auto file = getPresetsFolder().getChildFile ("Night Choir.qelp");

    for (const int ending : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        const bool saves = ending == juce::KeyPress::returnKey;
        int done = 0;
        ui::presetsMenuResult ({ &p.presets, {}, &target, [&] { ++done; } }, ui::savePresetItem);
        juce::Component::SafePointer<ui::SaveDialog> dialog (
            dynamic_cast<ui::SaveDialog*> (juce::Component::getCurrentlyModalComponent()));
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        auto* peer = dialog->getPeer();
        ASSERT_TRUE (field != nullptr && peer != nullptr);

        EXPECT_TRUE (pumpUntil ([&] { return field->hasKeyboardFocus (false); }, hangBoundMs))
            << "focus on " << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                   ? juce::Component::getCurrentlyFocusedComponent()->getName() : juce::String ("nothing"));
        EXPECT_EQ (field->getHighlightedText(), "My preset");

        // A user's first key press comes after what opening the window posted (the field's own notice of
        // its first text, which would otherwise put that text back over the typed one).
        settle();
        for (const auto c : juce::String ("Night Choir"))
            peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        EXPECT_EQ (field->getText(), "Night Choir");

        peer->handleKeyPress (juce::KeyPress (ending));
        ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }, hangBoundMs));
        EXPECT_EQ (done, saves ? 1 : 0);
        EXPECT_EQ (file.existsAsFile(), saves);
        EXPECT_EQ (p.presets.currentPresetName, saves ? "Night Choir" : "Default");
    }
    target.setLookAndFeel (nullptr);
}

// The notice of a failed save: the editor's look and faces, one "OK" that Return and Escape press too, and
// it is orphaned when the editor goes.
TEST_F (MenuTest, TheNoticeIsInTheEditorsLookAndEndsWithIt)
{
    VELTRA_NEEDS_DISPLAY();
    qel::qel_default::LookAndFeel look;
    auto target = std::make_unique<juce::Component>();
    target->setLookAndFeel (&look);
    auto* gfx = qel::SharedGfx::getInstance();

    auto notice = ui::createNotice ("Preset not saved", ui::saveFailedMessage ("Night Choir"), target.get());
    EXPECT_EQ (notice->getName(), "Preset not saved");
    EXPECT_EQ (&notice->getLookAndFeel(), &look);
    std::vector<juce::Button*> buttons;
    for (auto* child : notice->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (b);
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0]->getButtonText(), "OK");
    EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

    juce::Image image (juce::Image::ARGB, notice->getWidth(), notice->getHeight(), true);
    GlyphFaceRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        notice->paintEntireComponent (g, false);
    }
    EXPECT_EQ (foreignFaces (recorder.faces).joinIntoString (", "), "");
    EXPECT_TRUE (recorder.faces.contains (gfx->bold));      // title and button
    EXPECT_TRUE (recorder.faces.contains (gfx->regular));   // message

    // Bound to the editor as the save dialog is. (Not shown on the screen here: under Wine a window that
    // was shown takes seconds to go away.)
    target.reset();
    EXPECT_TRUE (notice->isOrphaned());
    EXPECT_NE (&notice->getLookAndFeel(), &look);
}

TEST_F (MenuTest, SaveDialogStartsWithAUserPresetsOwnName)
{
    VELTRA_NEEDS_DISPLAY();
    writeUserPreset ("Night Choir", 0.4f);
    ui::presetsMenuResult (request(), 1000);
    ASSERT_EQ (p.presets.currentPresetName, "Night Choir");

    ui::presetsMenuResult (request(), ui::savePresetItem);
    ASSERT_NE (outside.dialog, nullptr);
    EXPECT_EQ (outside.dialog->typedName(), "Night Choir");
}

TEST_F (MenuTest, InitialNameIsMyPresetOnlyForDefault)
{
    EXPECT_EQ (ui::initialSaveName ("Default"), "My preset");
    EXPECT_EQ (ui::initialSaveName ("default"), "default");
    EXPECT_EQ (ui::initialSaveName ("Deep Space Vocal"), "Deep Space Vocal");
    EXPECT_EQ (ui::initialSaveName (""), "");
}

TEST_F (MenuTest, SaveDialogCompletionSavesOnlyWithSaveAndAName)
{
    struct Case
    {
        int button;
        const char* text;
        bool saved;
    };
    const Case cases[] = {
        { 1, "Warm Hall", true },
        { 1, "  Spaced  ", true },
        { 0, "Not Saved", false },
        { 1, "", false },
        { 1, "   ", false },
        { 2, "Other", false },
    };

    juce::Component owner;
    for (const auto& c : cases)
    {
        int done = 0;
        outside.notices.clear();
        const bool saved = ui::saveDialogResult (p.presets, c.button, c.text, [&] { ++done; }, &owner);
        EXPECT_EQ (saved, c.saved) << c.text;
        EXPECT_EQ (done, c.saved ? 1 : 0) << c.text;
        if (c.saved)
        {
            const auto name = juce::String (c.text).trim();
            EXPECT_EQ (p.presets.currentPresetName, name);
            EXPECT_TRUE (getPresetsFolder().getChildFile (name + ".qelp").existsAsFile());
        }

        // SAVE that wrote nothing says so, at the dialog's owner; CANCEL (or any other end) stays silent.
        const bool told = c.button == 1 && ! c.saved;
        ASSERT_EQ (outside.notices.size(), told ? 1u : 0u) << c.text;
        if (told)
        {
            EXPECT_EQ (outside.notices[0].title, "Preset not saved");
            EXPECT_EQ (outside.notices[0].message, "The preset needs a name to be saved.");
            EXPECT_EQ (outside.notices[0].owner, &owner);
        }
    }
    EXPECT_FALSE (getPresetsFolder().getChildFile ("Not Saved.qelp").exists());
}

// A write that fails (here the presets folder is a file) keeps the current name and tells the user which
// preset was not saved.
TEST_F (MenuTest, AFailedSaveTellsTheUserWhichPresetWasNotSaved)
{
    VELTRA_NEEDS_DISPLAY();
    juce::Component target;
    p.presets.loadFactoryPreset (2);
    const auto current = p.presets.currentPresetName;
    getPresetsFolder().deleteRecursively();
    ASSERT_TRUE (getProductFolder().getChildFile ("Presets").replaceWithText ("not a folder"));

    int done = 0;
    ui::presetsMenuResult ({ &p.presets, {}, &target, [&] { ++done; } }, ui::savePresetItem);
    ASSERT_NE (outside.dialog, nullptr);
    outside.dialog->getTextEditor ("name")->setText ("Night Choir");
    outside.dialogDone (1);

    EXPECT_EQ (done, 0);
    EXPECT_EQ (p.presets.currentPresetName, current);
    ASSERT_EQ (outside.notices.size(), 1u);
    EXPECT_EQ (outside.notices[0].title, "Preset not saved");
    EXPECT_EQ (outside.notices[0].message, "The preset \"Night Choir\" could not be saved. Try another name, or "
                                           "check that the presets folder can be written.");
    EXPECT_EQ (outside.notices[0].owner, &target);

    // A name pasted in at any length is shortened in the message.
    const auto message = ui::saveFailedMessage (juce::String::repeatedString ("long ", 400));
    EXPECT_TRUE (message.startsWith ("The preset \"long long "));
    EXPECT_TRUE (message.contains ("long...\" could not be saved."));
    EXPECT_LT (message.length(), 200);
}

TEST_F (MenuTest, DialogCompletionWritesTheTypedName)
{
    VELTRA_NEEDS_DISPLAY();
    int done = 0;
    ui::presetsMenuResult ({ &p.presets, {}, nullptr, [&] { ++done; } }, ui::savePresetItem);
    ASSERT_NE (outside.dialog, nullptr);
    outside.dialog->getTextEditor ("name")->setText ("Typed Here");

    outside.dialogDone (0);
    EXPECT_EQ (done, 0);
    EXPECT_FALSE (getPresetsFolder().getChildFile ("Typed Here.qelp").exists());

    outside.dialogDone (1);
    EXPECT_EQ (done, 1);
    EXPECT_EQ (p.presets.currentPresetName, "Typed Here");
    EXPECT_TRUE (getPresetsFolder().getChildFile ("Typed Here.qelp").existsAsFile());
}

TEST_F (MenuTest, ADialogWhoseEditorWentAwayEndsAsCancelled)
{
    VELTRA_NEEDS_DISPLAY();
    auto target = std::make_unique<juce::Component>();
    qel::qel_default::LookAndFeel look;
    target->setLookAndFeel (&look);
    int done = 0;
    ui::presetsMenuResult ({ &p.presets, {}, target.get(), [&] { ++done; } }, ui::savePresetItem);
    ASSERT_NE (outside.dialog, nullptr);
    outside.dialog->getTextEditor ("name")->setText ("Late Save");
    outside.dialog->enterModalState (false, nullptr, false);
    ASSERT_TRUE (outside.dialog->isCurrentlyModal());

    target.reset();
    EXPECT_TRUE (outside.dialog->isOrphaned());
    EXPECT_FALSE (outside.dialog->isCurrentlyModal());
    EXPECT_NE (&outside.dialog->getLookAndFeel(), &look);

    outside.dialogDone (1);
    EXPECT_EQ (done, 0);
    EXPECT_FALSE (getPresetsFolder().getChildFile ("Late Save.qelp").exists());
}

// ----------------------------------------------------------------------------------------- Settings menu

namespace
{
struct SettingsMenuTest : MenuTest
{
    int themeChanges = 0;
    std::unique_ptr<ui::Content> content;

    void SetUp() override
    {
        MenuTest::SetUp();
        content = std::make_unique<ui::Content> (p, [this] { ++themeChanges; });
    }

    void TearDown() override
    {
        content.reset();
        MenuTest::TearDown();
    }

    juce::Component::SafePointer<ui::Content> weak() { return content.get(); }
};
} // namespace

TEST_F (SettingsMenuTest, MenuListsTheThemesWithTheCurrentOneTickedThenTheCommands)
{
    for (int current = 0; current < qel::numThemes; ++current)
    {
        qel::currentThemeIndex = current;
        const auto menu = ui::buildSettingsMenu();
        const auto items = entries (menu);
        ASSERT_EQ (items.size(), 6u);
        EXPECT_TRUE (items[0].submenu);
        EXPECT_EQ (items[0].text, "Tema");
        EXPECT_TRUE (items[1].separator);
        EXPECT_EQ (items[2].id, 1);
        EXPECT_EQ (items[2].text, "Presets...");
        EXPECT_EQ (items[3].id, 2);
        EXPECT_EQ (items[3].text, "Restablecer el orden de la cadena");
        EXPECT_TRUE (items[4].separator);
        EXPECT_EQ (items[5].id, 6);
        EXPECT_TRUE (items[5].text.isNotEmpty());

        juce::PopupMenu::MenuItemIterator top (menu);
        ASSERT_TRUE (top.next());
        const auto themes = entries (*top.getItem().subMenu);
        const char* names[] = { "Medianoche Champán", "Ónix Oro Rosa", "Borgoña", "Perla" };
        ASSERT_EQ (themes.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (themes[(size_t) i].id, 100 + i);
            EXPECT_EQ (themes[(size_t) i].text, juce::String::fromUTF8 (names[i]));
            EXPECT_TRUE (themes[(size_t) i].enabled);
            EXPECT_EQ (themes[(size_t) i].ticked, i == current);
        }
    }
}

TEST_F (SettingsMenuTest, AnUnknownThemeFileTicksTheFirstTheme)
{
    qel::currentThemeIndex = 0;
    getProductFolder().getChildFile ("tema.txt").replaceWithText ("neon");
    qel::loadSavedTheme();
    const auto menu = ui::buildSettingsMenu();
    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    EXPECT_TRUE (entries (*top.getItem().subMenu)[0].ticked);
}

TEST_F (SettingsMenuTest, ChoosingAThemeWritesItsKeyAndAppliesIt)
{
    const auto file = getProductFolder().getChildFile ("tema.txt");
    const char* keys[] = { "medianoche", "onix", "borgona", "perla" };

    for (int i : { 3, 1, 1, 0, 2 })
    {
        content->lastParamHash = 0.5f;
        ui::settingsMenuResult (weak(), 100 + i);
        EXPECT_EQ (qel::currentThemeIndex, i);
        EXPECT_EQ (file.loadFileAsString(), keys[i]);   // exactly the key, nothing after it
        EXPECT_EQ (content->lastParamHash, -1.0f);
    }
    EXPECT_EQ (themeChanges, 5);
    EXPECT_EQ (file.getSize(), 7);   // "borgona"
}

TEST_F (SettingsMenuTest, ThemeChoiceThroughTheEditorUpdatesTheSharedLook)
{
    content.reset();
    VeltraEditor editor (p);
    ui::settingsMenuResult (editor.content.get(), 103);

    const auto& perla = qel::themes[3];
    EXPECT_TRUE (qel::isLightTheme.load());
    EXPECT_EQ (qel::accent()[0], perla.colour (22));
    EXPECT_EQ (qel::accent()[1], perla.colour (23));
    EXPECT_EQ (editor.lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xffffffff));

    // A later editor reads the file again.
    qel::currentThemeIndex = 0;
    VeltraEditor next (p);
    EXPECT_EQ (qel::currentThemeIndex, 3);
}

TEST_F (SettingsMenuTest, OrderResetPutsTheModulesBackInModuleOrder)
{
    p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    ui::settingsMenuResult (weak(), 2);
    EXPECT_EQ (p.getChainOrder(), (VeltraProcessor::ChainOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ (p.getChainOrderString(), "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi");
}

TEST_F (SettingsMenuTest, WebLinkOpensOurAddressInTheBrowser)
{
    ui::settingsMenuResult (weak(), 6);
    ASSERT_EQ (outside.openedUrls.size(), 1);
    EXPECT_EQ (outside.openedUrls[0], "https://vorix.audio/veltra-nimbo");
    EXPECT_TRUE (juce::String (ui::makerWebAddress).startsWith ("https://"));
}

TEST_F (SettingsMenuTest, PresetsItemOpensThePresetsMenuAtTheSettingsButton)
{
    ui::settingsMenuResult (weak(), 1);
    ASSERT_EQ (outside.menus.size(), 1u);
    EXPECT_EQ (outside.menus[0].target, &content->settingsButton);
    EXPECT_EQ (entries (outside.menus[0].menu).front().text, "FACTORY");

    // Its completion survives the content.
    auto done = outside.menus[0].done;
    content.reset();
    done (1);
    EXPECT_EQ (p.presets.currentPresetName, "Default");
}

TEST_F (SettingsMenuTest, TheSettingsButtonShowsTheMenuAndALateResultDoesNothing)
{
    content->settingsButton.onClick();
    ASSERT_EQ (outside.menus.size(), 1u);
    EXPECT_EQ (outside.menus[0].target, &content->settingsButton);
    EXPECT_EQ (entries (outside.menus[0].menu)[0].text, "Tema");

    const int theme = qel::currentThemeIndex;
    p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    auto done = outside.menus[0].done;
    content.reset();
    done (103);
    done (2);
    EXPECT_EQ (qel::currentThemeIndex, theme);
    EXPECT_FALSE (getProductFolder().getChildFile ("tema.txt").exists());
    EXPECT_EQ (p.getChainOrder()[0], 9);

    // Dismissal and unknown ids do nothing either.
    content = std::make_unique<ui::Content> (p, [this] { ++themeChanges; });
    for (int result : { 0, 3, 99, 104 })
        ui::settingsMenuResult (weak(), result);
    EXPECT_EQ (themeChanges, 0);
    EXPECT_EQ (p.getChainOrder()[0], 9);
    EXPECT_TRUE (outside.openedUrls.isEmpty());
}
