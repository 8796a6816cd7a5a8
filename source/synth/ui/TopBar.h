#pragma once

#include "synth/ui/ArrowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Orb::UI
{

struct EditorState;

// The strip across the top of the editor: logo, the random patch generator,
// stepping through the bank and its menu, patch and bank files, the window size
// and a status line.
class TopBar : public juce::Component,
               private juce::Timer
{
public:
    TopBar (EditorState& state, std::function<void (float)> onWindowScale);
    ~TopBar() override;

    // A new or varied patch with the current randomiser settings.
    void randomise();
    // Moves delta patches through the bank, wrapping round.
    void step (int delta);

    void showRandomMenu();
    void showPatchMenu();

    // The randomise menu as it shows now, and what choosing an item does.
    juce::PopupMenu randomMenu() const;
    void randomMenuChosen (int result);

    // The patch menu as it shows now; files receives the patch files it lists.
    juce::PopupMenu patchMenu (juce::Array<juce::File>& files) const;
    void patchMenuChosen (int result, const juce::Array<juce::File>& files);

    // The four file choosers, what each starts with, and what a chosen file does.
    enum class FileTask { savePatch, loadPatch, saveBank, loadBank };

    struct ChooserSetup
    {
        juce::String title;
        juce::File start;
        juce::String pattern;
        bool saving = false;
    };

    ChooserSetup chooserSetup (FileTask task) const;
    void openChooser (FileTask task);
    void fileChosen (FileTask task, const juce::File& file);

    // "Orbalin_X" in the user's documents folder.
    static juce::File userFolder();

    // Shows the size item of this window scale, or none when no item has it (after a
    // corner drag, or a size the screen limited), so that any pick applies.
    void showWindowScale (float scale);

    // The text of the status line.
    juce::String statusText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // Where the status line is drawn: from 966 to 112 short of the right edge.
    juce::Rectangle<int> statusArea() const { return { 966, 0, juce::jmax (0, getWidth() - 1078), getHeight() }; }

    bool varyMode = false;
    int character = 0;
    int parts = 31;
    float varyAmount = 0.3f;
    juce::Random random;

public:
    EditorState& state;
    std::function<void (float)> onWindowScale;

    juce::TextButton randomButton { "Randomise" };
    ArrowButton randomMenuButton { ArrowButton::Direction::down };
    ArrowButton prevButton { ArrowButton::Direction::left };
    ArrowButton nextButton { ArrowButton::Direction::right };
    juce::TextButton patchButton;
    juce::TextButton savePatchButton { "Save patch" };
    juce::TextButton loadPatchButton { "Load patch" };
    juce::TextButton saveBankButton { "Save bank" };
    juce::TextButton loadBankButton { "Load bank" };
    juce::ComboBox sizeBox;

private:
    std::unique_ptr<juce::FileChooser> chooser;
    bool menuShowing = false;
    // What the logo and the status line showed when last repainted.
    juce::Colour shownColour;
    juce::String shownStatus;

    void timerCallback() override;
    void showMenu (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> chosen);
    void replaced();
    juce::Component& boxOwner();
    void savePatchTo (const juce::File& file);
    void saveBankTo (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace Orb::UI
