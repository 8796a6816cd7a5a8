/*
 * Runs the editor's top bar: it steps through, randomises, loads and saves patches and banks by
 * way of the processor, and shows the logo and the engine's status. Each menu is built by one
 * method and its numeric result decoded by another, so the two must agree on the item ids. File
 * tasks run from openChooser through fileChosen to the loading or saving itself. Stepping,
 * randomising and loading end in replaced(), which drops the selection. A 4 Hz timer keeps the
 * patch name current and repaints the logo or status when it has changed.
 */
#include "synth/ui/TopBar.h"

#include "synth/PluginProcessor.h"
#include "synth/Randomise.h"
#include "synth/ui/Boxes.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/Theme.h"

#include <cmath>
#include <iterator>

namespace Orb::UI
{

namespace
{
    // Ids of the randomise menu: characters from 1, variation amounts from 100, parts at 200 plus
    // their flag, and undo at 300. The decoder tells the groups apart by range, so a group must
    // not grow into the next one.
    constexpr int undoItem = 300;
    constexpr int firstPartItem = 200;
    constexpr int firstVaryItem = 100;
    // Ids of the patch menu: the bank's patches from 1, these three commands, and the user's files
    // from 100000 up.
    constexpr int addCopyItem = 90001;
    constexpr int removeItem = 90002;
    constexpr int factoryItem = 90003;
    constexpr int firstFileItem = 100000;

    // One bit per part. As an offset to firstPartItem the largest flag gives 216, still below
    // undoItem.
    constexpr int partFlags[] = { 1, 2, 4, 8, 16 };
    // In the same order as the size box's items, whose ids are the index here plus 1.
    constexpr float scales[] = { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };

    const juce::String patchExtension (".orbalin");
    const juce::String bankExtension (".orbbank");

    // The file as chosen, with the extension added when it has another or none.
    juce::File withExtension (const juce::File& file, const juce::String& extension)
    {
        // The extension is appended and not swapped in: "pad.v2" becomes "pad.v2.orbalin", so a
        // dot in the chosen name survives.
        return file.hasFileExtension (extension) ? file : file.getSiblingFile (file.getFileName() + extension);
    }

    int widthOf (const juce::Font& font, const juce::String& text)
    {
        return (int) font.getStringWidthFloat (text);
    }
}

TopBar::TopBar (EditorState& s, std::function<void (float)> windowScale)
    : state (s), onWindowScale (std::move (windowScale))
{
    // The casts give the braced list a single pointer type, which the loop needs to deduce one.
    for (auto* b : { &randomButton, static_cast<juce::TextButton*> (&randomMenuButton),
                     static_cast<juce::TextButton*> (&prevButton), static_cast<juce::TextButton*> (&nextButton),
                     &patchButton, &savePatchButton, &loadPatchButton, &saveBankButton, &loadBankButton })
        addAndMakeVisible (b);
    addAndMakeVisible (sizeBox);

    randomButton.setTooltip ("A new random patch that fits its character, played offline and levelled before you hear it. "
                             "The menu has characters, variations and undo");
    randomMenuButton.setTooltip ("Randomise options");
    savePatchButton.setTooltip ("Save this patch as a .orbalin file");
    loadPatchButton.setTooltip ("Load a .orbalin patch in place of this one");
    saveBankButton.setTooltip ("Save every patch in the bank, with your edits, as one .orbbank file");
    loadBankButton.setTooltip ("Load a .orbbank file: its patches replace the ones you step through");
    sizeBox.setTooltip ("Window size (you can also drag the corner)");

    randomButton.onClick = [this] { randomise(); };
    randomMenuButton.onClick = [this] { showRandomMenu(); };
    prevButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (+1); };
    patchButton.onClick = [this] { showPatchMenu(); };
    savePatchButton.onClick = [this] { openChooser (FileTask::savePatch); };
    loadPatchButton.onClick = [this] { openChooser (FileTask::loadPatch); };
    saveBankButton.onClick = [this] { openChooser (FileTask::saveBank); };
    loadBankButton.onClick = [this] { openChooser (FileTask::loadBank); };

    sizeBox.addItemList ({ "75%", "100%", "125%", "150%", "200%" }, 1);
    // Sent without notification, so building the bar doesn't resize the window.
    sizeBox.setSelectedId (2, juce::dontSendNotification);
    sizeBox.onChange = [this]
    {
        // The box's id is 0 when it shows no preset size; the clamp keeps the array index valid.
        const int id = juce::jlimit (1, 5, sizeBox.getSelectedId());
        if (onWindowScale)
            onWindowScale (scales[id - 1]);
    };

    startTimerHz (4);
}

TopBar::~TopBar()
{
    // A menu of this bar is the modal one while it shows; it goes with the bar.
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
}

// Only names the folder. It is created when a save chooser opens, so until then it may not exist.
juce::File TopBar::userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Orbalin_X");
}

//==============================================================================
void TopBar::timerCallback()
{
    auto& p = state.processor;
    patchButton.setButtonText (p.layout.name);
    patchButton.setTooltip ("Bank: " + p.getBankName() + ", patch " + juce::String (p.getCurrentProgram() + 1)
                            + " of " + juce::String (p.bankSize())
                            + ". Click for the bank's patches, your saved patches and bank options");

    // The logo follows the current colour and the status line the engine: each is repainted when it changed.
    const auto colour = state.currentColour();
    if (colour != shownColour)
    {
        shownColour = colour;
        // Covers everything left of the randomise button, which is where the logo is drawn.
        repaint (0, 0, randomButton.getX(), getHeight());
    }
    auto status = statusText();
    // Compares the finished text, so a change too small to show, such as 120.01 to 120.02 BPM,
    // costs no repaint.
    if (status != shownStatus)
    {
        shownStatus = std::move (status);
        repaint (statusArea());
    }
}

void TopBar::resized()
{
    const int w = getWidth();
    randomButton.setBounds (196, 10, 100, 28);
    randomMenuButton.setBounds (298, 10, 24, 28);
    prevButton.setBounds (334, 10, 28, 28);
    patchButton.setBounds (366, 10, 210, 28);
    nextButton.setBounds (580, 10, 28, 28);
    loadPatchButton.setBounds (618, 10, 80, 28);
    savePatchButton.setBounds (702, 10, 80, 28);
    loadBankButton.setBounds (792, 10, 80, 28);
    saveBankButton.setBounds (876, 10, 80, 28);
    // The size box alone follows the right edge; the buttons have fixed places.
    sizeBox.setBounds (w - 100, 10, 84, 28);

    patchButton.setButtonText (state.processor.layout.name);
}

void TopBar::showWindowScale (float scale)
{
    // Widths one pixel apart differ in scale by 1/1280, far above this tolerance.
    int id = 0;
    for (int i = 0; i < (int) std::size (scales); ++i)
        if (std::abs (scales[i] - scale) < 1.0e-4f)
            id = i + 1;
    // A scale that matches no preset, such as 1.1, leaves id 0 and so an empty selection. Without
    // the notification turned off, showing a scale would call onWindowScale and resize the window
    // again.
    sizeBox.setSelectedId (id, juce::dontSendNotification);
}

juce::String TopBar::statusText() const
{
    const auto& display = state.processor.engine.display;
    return juce::String (state.processor.hostBpm.load(), 1) + " BPM    "
         + juce::String (display.activeVoices.load()) + " voices    CPU "
         + juce::String (juce::roundToInt (display.cpu.load() * 100.0f)) + "%";
}

void TopBar::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setGradientFill (juce::ColourGradient (Theme::panelHi, 0.0f, 0.0f, Theme::panel, 0.0f, (float) h, false));
    g.fillRect (getLocalBounds());

    g.setColour (Theme::edge);
    g.drawHorizontalLine (h - 1, 0.0f, (float) w);

    // Logo: "Orb", the rest of the stem in the current colour, the underscore as a gap, "X".
    const auto logo = Theme::font (24.0f, true);
    g.setFont (logo);
    const int w1 = widthOf (logo, "Orb"), w2 = widthOf (logo, "alin"), w3 = widthOf (logo, "X");
    // Each piece of the logo starts where the measured width of the one before it ends, so the
    // font can change without the pieces overlapping.
    const int xStem = 18 + w1, xX = xStem + w2 + 5, xSub = xX + w3 + 10;

    g.setColour (Theme::text);
    g.drawText ("Orb", 18, 0, 60, h, juce::Justification::centredLeft, true);
    g.setColour (state.currentColour().brighter (0.2f));
    g.drawText ("alin", xStem, 0, 60, h, juce::Justification::centredLeft, true);
    g.setColour (Theme::text);
    g.drawText ("X", xX, 0, 30, h, juce::Justification::centredLeft, true);

    g.setColour (Theme::dim);
    g.setFont (Theme::font (10.5f, false));
    g.drawText ("MATRIX FM", xSub, 0, 80, h, juce::Justification::centredLeft, true);

    g.setColour (Theme::muted);
    g.setFont (Theme::font (11.5f, false));
    g.drawText (statusText(), statusArea(), juce::Justification::centredRight, true);
}

//==============================================================================
void TopBar::replaced()
{
    // The selection may refer to a block or wire that the new patch doesn't have.
    state.select ({});
    repaint();
}

void TopBar::randomise()
{
    auto& p = state.processor;
    // Pushed before anything changes, so that undo returns to the patch as it was.
    p.pushUndo();

    if (varyMode)
        Randomise::vary (p, varyAmount, random);
    else
        Randomise::generate (p, (Randomise::Character) character, parts, random);

    replaced();
}

void TopBar::step (int delta)
{
    auto& p = state.processor;
    const int n = p.bankSize();
    if (n < 1)
        return;

    // In C++ the remainder takes the sign of the dividend, hence the second step. From patch 0 of
    // 8, stepping back gives -1 % 8 = -1, then 7; stepping on from 7 gives 0.
    p.selectPatch (((p.getCurrentProgram() + delta) % n + n) % n);
    replaced();
}

// Shows a menu under target and passes the picked id to chosen. menuShowing is set for as long as
// the menu is up, because the destructor uses it to decide whether there is a menu to dismiss.
void TopBar::showMenu (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> chosen)
{
    menuShowing = true;
    showMenuThen (*this, menu, juce::PopupMenu::Options().withTargetComponent (&target),
                  [this, chosen = std::move (chosen)] (int result)
                  {
                      // Cleared before chosen runs, since by then the menu has already closed.
                      menuShowing = false;
                      chosen (result);
                  });
}

juce::PopupMenu TopBar::randomMenu() const
{
    const auto names = Randomise::characterNames();
    juce::PopupMenu menu;

    menu.addSectionHeader ("New patch");
    // The ticks in this menu show what the randomise button will do next: a character is ticked
    // only while whole patches are made, not variations or single parts.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, ! varyMode && character == i && parts == Randomise::partEverything);

    menu.addSectionHeader ("Vary this patch");
    const char* const amounts[] = { "Subtle", "Medium", "Wild" };
    // The amounts double: 0.15, 0.3 and 0.6. The tolerance allows for randomMenuChosen working the
    // same values out with pow.
    for (int i = 0; i < 3; ++i)
        menu.addItem (firstVaryItem + i, amounts[i], true,
                      varyMode && std::abs (varyAmount - 0.15f * (float) (1 << i)) < 0.01f);

    juce::PopupMenu partsMenu;
    for (const int flag : partFlags)
        partsMenu.addItem (firstPartItem + flag, Randomise::partName (flag), true, ! varyMode && parts == flag);
    // Names the current character because picking a part leaves the character as it is.
    menu.addSubMenu ("New " + names[character].toLowerCase() + " parts only", partsMenu, true);

    menu.addSeparator();
    const int depth = state.processor.undoDepth();
    menu.addItem (undoItem, depth > 0 ? "Undo (" + juce::String (depth) + ")" : juce::String ("Undo"), depth > 0, false);
    return menu;
}

void TopBar::randomMenuChosen (int result)
{
    if (result <= 0)
        return;

    // Tested first: its id lies above firstPartItem, and the last branch below would take it for a
    // part.
    if (result == undoItem)
    {
        // The selection is dropped only if there was something to undo.
        if (state.processor.undo())
            state.select ({});
        repaint();
        return;
    }

    if (result < firstVaryItem)
    {
        varyMode = false;
        // Character ids start at 1, so item 3 is character 2. Picking one also returns to making
        // every part.
        character = juce::jlimit (0, Randomise::numCharacters - 1, result - 1);
        parts = Randomise::partEverything;
    }
    else if (result < firstPartItem)
    {
        varyMode = true;
        // Item 102 is two doublings above the first amount: 0.15 * 4 = 0.6.
        varyAmount = 0.15f * std::pow (2.0f, (float) (result - firstVaryItem));
    }
    else
    {
        varyMode = false;
        // Takes the flag back out of the id: item 204 is part flag 4.
        parts = result - firstPartItem;
    }

    // The choice stays in the members, so the randomise button repeats it later without the menu.
    randomise();
}

void TopBar::showRandomMenu()
{
    showMenu (randomMenu(), randomButton, [this] (int result) { randomMenuChosen (result); });
}

// Builds the patch menu and fills files with the list its file items count through. The caller has
// to hand that same list to patchMenuChosen, because an id carries just an index.
juce::PopupMenu TopBar::patchMenu (juce::Array<juce::File>& files) const
{
    auto& p = state.processor;
    juce::PopupMenu menu;

    menu.addSectionHeader ("Bank: " + p.getBankName());
    for (int i = 0; i < p.bankSize(); ++i)
        menu.addItem (i + 1, juce::String (i + 1) + "   " + p.patchName (i), true, i == p.getCurrentProgram());

    // Looks in the folder itself and not in its subfolders. With nothing found the whole section
    // is left out.
    files = userFolder().findChildFiles (juce::File::findFiles, false, "*" + patchExtension, juce::File::FollowSymlinks::yes);
    if (! files.isEmpty())
    {
        menu.addSectionHeader ("Your patches");
        for (int j = 0; j < files.size(); ++j)
            menu.addItem (firstFileItem + j, files[j].getFileNameWithoutExtension());
    }

    menu.addSeparator();
    menu.addItem (addCopyItem, "Add a copy of this patch to the bank");
    // Disabled for the last patch, so this menu can't empty the bank.
    menu.addItem (removeItem, "Remove this patch from the bank", p.bankSize() > 1);
    menu.addItem (factoryItem, "Go back to the factory bank");
    return menu;
}

void TopBar::patchMenuChosen (int result, const juce::Array<juce::File>& files)
{
    if (result < 1)
        return;

    auto& p = state.processor;

    // The three commands are matched before the ranges: their ids are below firstFileItem and
    // would otherwise count as patches of the bank.
    if (result == factoryItem)
        p.loadFactoryBank();
    else if (result == removeItem)
        p.removePatchFromBank();
    else if (result == addCopyItem)
        p.addPatchToBank();
    else if (result < firstFileItem)
        p.selectPatch (result - 1);
    else
        p.loadPatchFile (files[result - firstFileItem]);

    replaced();
}

void TopBar::showPatchMenu()
{
    juce::Array<juce::File> files;
    auto menu = patchMenu (files);
    // The callback keeps the list it was built with, so the item numbers keep their meaning;
    // and a pick acts only while the patch the menu was opened on is still the one shown.
    const int layoutShown = state.processor.layoutChanges();
    showMenu (menu, patchButton, [this, files, layoutShown] (int result)
    {
        if (state.processor.layoutChanges() == layoutShown)
            patchMenuChosen (result, files);
    });
}

//==============================================================================
TopBar::ChooserSetup TopBar::chooserSetup (FileTask task) const
{
    auto& p = state.processor;
    const auto folder = userFolder();

    switch (task)
    {
        case FileTask::savePatch:
            return { "Save patch", folder.getChildFile (p.layout.name + patchExtension), "*" + patchExtension, true };
        case FileTask::loadPatch:
            return { "Load patch", folder, "*" + patchExtension, false };
        case FileTask::saveBank:
        {
            // The factory bank is offered for saving under a different name; any other bank keeps
            // its own.
            const auto name = p.getBankName() == "Factory" ? juce::String ("My bank") : p.getBankName();
            return { "Save bank", folder.getChildFile (name + bankExtension), "*" + bankExtension, true };
        }
        // Leaves the switch for the return at the end, which gives the function a result on every
        // path.
        case FileTask::loadBank:
            break;
    }

    return { "Load bank", folder, "*" + bankExtension, false };
}

void TopBar::openChooser (FileTask task)
{
    const auto setup = chooserSetup (task);

    // Lets the dialog start in an existing folder. Loading doesn't create it.
    if (setup.saving)
        userFolder().createDirectory();

    // The overwrite question comes after the extension is added, so it is not the chooser's.
    const int flags = juce::FileBrowserComponent::canSelectFiles
                    | (setup.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode);

    // Kept in a member because launchAsync returns at once and the chooser has to live until its
    // callback. Opening another one replaces it.
    chooser = std::make_unique<juce::FileChooser> (setup.title, setup.start, setup.pattern);
    // The bar can be deleted while the dialog is open; the pointer then turns null and the result
    // is ignored.
    juce::Component::SafePointer<TopBar> safe (this);
    chooser->launchAsync (flags, [safe, task] (const juce::FileChooser& c)
    {
        if (safe != nullptr)
            safe->fileChosen (task, c.getResult());
    });
}

void TopBar::fileChosen (FileTask task, const juce::File& file)
{
    // A cancelled dialog gives an empty file.
    if (file == juce::File())
        return;

    auto& p = state.processor;
    auto& owner = boxOwner();

    switch (task)
    {
        case FileTask::loadPatch:
            // A file that fails to load leaves the selection alone.
            if (p.loadPatchFile (file))
                replaced();
            return;

        case FileTask::loadBank:
            if (p.loadBankFile (file))
                replaced();
            else
                showWarning (owner, "Load bank", file.getFileName() + " isn't a Orbalin_X bank");
            return;

        // Both saves share the steps below the switch, where the extension and the overwrite
        // question are handled.
        case FileTask::savePatch:
        case FileTask::saveBank:
            break;
    }

    const bool patch = task == FileTask::savePatch;
    const auto target = withExtension (file, patch ? patchExtension : bankExtension);
    // Copies the target and the kind of save, so it can run straight away or after the question
    // has been answered.
    auto save = [this, patch, target] { if (patch) savePatchTo (target); else saveBankTo (target); };

    // Checks the final name: typing "lead" asks when "lead.orbalin" exists.
    if (target.exists())
        askThen (owner, "File already exists",
                 "There's already a file called: " + target.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
                 "Overwrite", "Cancel", save);
    else
        save();
}

juce::Component& TopBar::boxOwner()
{
    // The root, whose look and scale the boxes take.
    if (auto* parent = getParentComponent())
        return *parent;
    return *this;
}

void TopBar::savePatchTo (const juce::File& file)
{
    auto& p = state.processor;
    const auto previousName = p.layout.name;

    // The file carries the new name; the patch keeps it only once the file is written.
    p.layout.name = file.getFileNameWithoutExtension();

    if (! p.savePatchFile (file))
    {
        // A failed save puts the old name back, so the patch isn't left named after a file that
        // wasn't written.
        p.layout.name = previousName;
        showWarning (boxOwner(), "Save patch", "The patch couldn't be saved to " + file.getFullPathName());
        return;
    }

    // Shows the new name now instead of at the next timer tick.
    patchButton.setButtonText (p.layout.name);
    repaint();
}

void TopBar::saveBankTo (const juce::File& file)
{
    // Unlike saving a patch, this doesn't set a name here from the chosen file.
    if (! state.processor.saveBankFile (file))
        showWarning (boxOwner(), "Save bank", "The bank couldn't be saved to " + file.getFullPathName());
    repaint();
}

} // namespace Orb::UI
