#include "app/MainComponent.h"

#include "synth/ui/Theme.h"

namespace Theme = Orb::UI::Theme;

namespace
{
const juce::String introduction =
    "Add DX7 .syx banks, or drop files and folders on the window. Choose a voice and play the keyboard "
    "(or a MIDI keyboard) to hear it as Orbalin_X; tick the ones you want and export them as Orbalin_X "
    "banks or DX7 sysex.";

// The 95 characters from space to tilde, used as the name field's list of allowed input. The loop
// can end because '~' is 126, one below the largest signed char.
juce::String printableAscii()
{
    juce::String chars;
    for (char c = ' '; c <= '~'; ++c)
        chars += juce::String::charToString (c);
    return chars;
}

struct Column
{
    int id;
    const char* title;
    int width, minimum, maximum;
    bool sortable;
};

constexpr Column columns[] = {
    { 1, "", 28, 28, 28, false },       { 2, "#", 40, 30, 60, true },     { 3, "Name", 110, 60, 200, true },
    { 4, "Bank", 120, 60, 300, true },  { 5, "Voice", 46, 36, 60, true }, { 6, "Alg", 38, 32, 60, true },
    { 7, "Conversion", 200, 80, 600, true },
};

juce::Font cellFont() { return Theme::font (12.5f, false); }

// The width of a cell that shows every number up to largest whole: as many of the widest digit
// as largest has, inside the cell's text inset of 6 on the left and 4 on the right.
int numberCellWidth (int largest)
{
    const auto font = cellFont();
    float digit = 0.0f;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max (digit, font.getStringWidthFloat (juce::String::charToString (c)));
    return 10 + (int) std::ceil (digit * (float) juce::String (largest).length()) + 1;
}

// A TextEditor's font applies to text added afterwards, so this has to run before a field is given
// its content, as it does for the export name.
void styleField (juce::TextEditor& field)
{
    field.setColour (juce::TextEditor::backgroundColourId, Theme::bg.withAlpha (0.6f));
    field.setColour (juce::TextEditor::outlineColourId, Theme::edge);
    field.setColour (juce::TextEditor::focusedOutlineColourId, Theme::accent);
    field.setColour (juce::TextEditor::textColourId, Theme::text);
    field.setFont (Theme::font (13.0f, false));
    field.setIndents (8, 5);
}
} // namespace

// Only puts the path together; no folder is created by asking for it.
juce::File defaultOutput()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Orbalin_X")
        .getChildFile ("DX7 Imports");
}

//==============================================================================
Main::Main (bool live) : liveMode (live)
{
    setLookAndFeel (&look);

    for (auto* b : { &addBanksButton, &addFolderButton, &removeButton, &clearButton, &selectAllButton,
                     &deselectAllButton, &tickButton, &untickButton, &untickCopiesButton, &outputFolderButton,
                     &showButton, &exportBanksButton, &exportSysexButton, &audioButton, &savePatchButton })
        addAndMakeVisible (b);
    for (auto* t : { &effectsToggle, &levelToggle, &singlePatchesToggle, &singleVoicesToggle })
        addAndMakeVisible (t);
    for (auto* l : { &countLabel, &folderLabel, &bankSummaryLabel, &sysexSummaryLabel, &sysexInfoLabel,
                     &nameLabel, &exportNameLabel, &bankSizeLabel })
        addAndMakeVisible (l);
    addAndMakeVisible (table);
    addAndMakeVisible (voiceView);
    addAndMakeVisible (keyboard);
    addAndMakeVisible (logView);
    addAndMakeVisible (searchField);
    addAndMakeVisible (nameField);
    addAndMakeVisible (exportNameField);
    addAndMakeVisible (bankSizeBox);

    // The voice table.
    table.setModel (this);
    table.setRowHeight (22);
    table.setMultipleSelectionEnabled (true);
    table.onSpace = [this] { toggleHighlighted(); };
    table.setColour (juce::ListBox::backgroundColourId, Theme::bg.withAlpha (0.6f));
    table.setColour (juce::ListBox::outlineColourId, Theme::edge);
    table.setOutlineThickness (1);
    table.getViewport()->setScrollBarsShown (true, false);
    table.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, Theme::edgeHi);

    fitNumberColumns(); // makes the header with its seven columns

    // The single-line fields.
    for (auto* field : { &searchField, &nameField, &exportNameField })
    {
        styleField (*field);
        field->setMultiLine (false);
    }
    searchField.setTextToShowWhenEmpty ("Search names and banks", Theme::dim);
    searchField.onTextChange = [this] { rebuildView(); };
    searchField.onEscapeKey = [this]
    {
        searchField.setText ({}, false);
        rebuildView();
    };

    nameField.setInputRestrictions (10, printableAscii());
    nameField.setTextToShowWhenEmpty ("10 characters", Theme::dim);
    nameField.setEnabled (false);
    savePatchButton.setEnabled (false);
    nameField.onTextChange = [this]
    {
        const int index = highlightedEntry();
        if (index < 0)
            return;
        auto& e = entries[(size_t) index];
        e.voice.name = nameField.getText();
        e.convertedKey = -1;
        markCopies(); // the copies of this voice name it
        table.repaint();
    };
    nameField.onReturnKey = [this] { table.grabKeyboardFocus(); };

    nameLabel.setText ("Name", juce::dontSendNotification);
    exportNameLabel.setText ("Export name", juce::dontSendNotification);
    bankSizeLabel.setText ("Patches per bank", juce::dontSendNotification);
    exportNameField.setText ("DX Selection", false);
    exportNameField.setInputRestrictions (60);
    exportNameField.onTextChange = [this] { updateSummaries(); };

    bankSizeBox.addItem ("32", 1);
    bankSizeBox.addItem ("64", 2);
    bankSizeBox.addItem ("128", 3);
    bankSizeBox.addItem ("256", 4);
    bankSizeBox.addItem ("512", 5);
    bankSizeBox.addItem ("All in one bank", 6);
    bankSizeBox.setSelectedId (3, juce::dontSendNotification);
    bankSizeBox.onChange = [this] { updateSummaries(); };

    for (auto* l : { &countLabel, &folderLabel, &bankSummaryLabel, &sysexSummaryLabel, &sysexInfoLabel,
                     &nameLabel, &exportNameLabel, &bankSizeLabel })
        l->setColour (juce::Label::textColourId, Theme::muted);
    countLabel.setJustificationType (juce::Justification::centredRight);
    sysexInfoLabel.setText ("32 voices a bank, as a DX7 loads them. A last bank that isn't full is filled up "
                            "with INIT VOICE.",
                            juce::dontSendNotification);
    sysexInfoLabel.setFont (Theme::font (12.0f, false));
    sysexInfoLabel.setMinimumHorizontalScale (1.0f);
    sysexInfoLabel.setJustificationType (juce::Justification::topLeft);

    effectsToggle.setToggleState (true, juce::dontSendNotification);
    levelToggle.setToggleState (true, juce::dontSendNotification);
    effectsToggle.onClick = [this] { playHighlighted(); };
    levelToggle.onClick = [this] { playHighlighted(); };
    effectsToggle.setTooltip ("A touch of chorus and reverb on each patch. The DX7 had none.");
    levelToggle.setTooltip ("Play each patch offline and set its volume so the patches sit together");
    singlePatchesToggle.setTooltip ("Also write each voice as its own .orbalin patch, in a folder beside the banks");
    singleVoicesToggle.setTooltip ("Also write each voice as its own single-voice .syx, in a folder beside the banks");

    removeButton.setTooltip ("Take the highlighted voices out of the list (Delete)");
    selectAllButton.setTooltip ("Tick every voice for export (with a search, every voice it shows)");
    deselectAllButton.setTooltip ("Untick every voice (with a search, every voice it shows)");
    tickButton.setTooltip ("Tick the highlighted voices (Space toggles them)");
    untickCopiesButton.setTooltip ("Untick every voice whose sound is exactly the same as one earlier in the list");
    savePatchButton.setTooltip ("Save this voice as a Orbalin_X patch (.orbalin), with the chorus, reverb and "
                                "levelling chosen below");

    addBanksButton.onClick = [this] { pick (false); };
    addFolderButton.onClick = [this] { pick (true); };
    removeButton.onClick = [this] { removeHighlighted(); };
    clearButton.onClick = [this] { clear(); };
    selectAllButton.onClick = [this] { tickShown (true); };
    deselectAllButton.onClick = [this] { tickShown (false); };
    tickButton.onClick = [this] { tickHighlighted (true); };
    untickButton.onClick = [this] { tickHighlighted (false); };
    untickCopiesButton.onClick = [this] { untickCopies(); };
    outputFolderButton.onClick = [this] { chooseOutputFolder(); };
    showButton.onClick = [this] { showOutputFolder(); };
    exportSysexButton.onClick = [this] { confirmThen (sysexTargets(), [this] { exportSysex(); }); };
    exportBanksButton.onClick = [this] { confirmThen (orbTargets(), [this] { startOrb(); }); };
    savePatchButton.onClick = [this] { savePatch(); };
    audioButton.onClick = [this] { showAudioDialog(); };

    keyboard.setAvailableRange (24, 96);
    keyboard.setOctaveForMiddleC (4);
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, Theme::accent.withAlpha (0.7f));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, Theme::accent.withAlpha (0.3f));

    logView.setMultiLine (true, true);
    logView.setReadOnly (true);
    logView.setScrollbarsShown (true);
    logView.setFont (Theme::mono (11.5f));
    logView.setColour (juce::TextEditor::backgroundColourId, Theme::bg.withAlpha (0.6f));
    logView.setColour (juce::TextEditor::textColourId, Theme::muted);
    logView.setColour (juce::TextEditor::outlineColourId, Theme::edge);

    outputFolder = defaultOutput();
    folderLabel.setText (outputFolder.getFullPathName(), juce::dontSendNotification);

    converter = std::make_unique<OrbalinProcessor>();
    converter->prepareToPlay (48000.0, 512);

    if (liveMode)
        openAudio();
    else
        audioButton.setEnabled (false);

    log (introduction);
    changed();
    setSize (1180, 860);
}

Main::~Main()
{
    // Audio goes first: the device callback, the MIDI callback and the keyboard listener all have
    // to be detached before the objects they call are destroyed.
    if (live != nullptr)
        closeAudio();

    // The table holds a plain pointer to this object as its model, so it is cleared before the
    // members are torn down.
    table.setModel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void Main::paint (juce::Graphics& g)
{
    g.fillAll (Theme::bg);
    Orb::UI::drawPanel (g, getLocalBounds().reduced (8).toFloat(), {}, 10.0f);

    g.setColour (Theme::text);
    g.setFont (Theme::font (22.0f, true));
    g.drawText ("Voicewell", juce::Rectangle<int> (26, 16, 300, 30), juce::Justification::centredLeft, true);

    g.setColour (Theme::muted);
    g.setFont (Theme::font (12.0f, false));
    g.drawText ("A DX7 sysex librarian that plays and exports every voice as Orbalin_X",
                juce::Rectangle<int> (26, 44, 600, 18), juce::Justification::centredLeft, true);

    // These rectangles come from the last resized(), so the frames follow the controls placed
    // inside them.
    Orb::UI::drawPanel (g, voicePanel.toFloat(), "Voice", 10.0f);
    Orb::UI::drawPanel (g, exportPanel.toFloat(), "Export the ticked voices", 10.0f);
    Orb::UI::drawPanel (g, banksPanel.toFloat(), "Orbalin_X banks", 10.0f);
    Orb::UI::drawPanel (g, sysexPanel.toFloat(), "DX7 sysex banks", 10.0f);

    // A parent paints beneath its children, so this hint shows through the table's partly
    // transparent background. The 24 pixels taken off the top keep it clear of the header row.
    if (entries.empty())
    {
        g.setColour (Theme::dim);
        g.setFont (Theme::font (14.0f, false));
        g.drawText ("Drop .syx banks or folders here", table.getBounds().withTrimmedTop (24),
                    juce::Justification::centred, true);
    }

    // Drawn three pixels outside the table, because the table itself covers whatever its parent
    // paints inside its bounds.
    if (dragOver)
    {
        g.setColour (Theme::accent);
        g.drawRoundedRectangle (table.getBounds().toFloat().expanded (3.0f), 6.0f, 2.0f);
    }
}

void Main::resized()
{
    // Each removeFrom call cuts a strip off r, so the order of the calls is the layout. The fixed
    // bands go first and the voice list takes the rest: at 1180 x 860, r starts as 1132 x 824 and
    // the list ends up 640 x 444.
    auto r = getLocalBounds().reduced (24, 18);

    auto header = r.removeFromTop (48);
    audioButton.setBounds (header.removeFromRight (130).withSizeKeepingCentre (130, 30));
    r.removeFromTop (8);

    logView.setBounds (r.removeFromBottom (78));
    r.removeFromBottom (10);

    auto exportRow = r.removeFromBottom (150);
    exportPanel = exportRow.removeFromLeft (330);
    exportRow.removeFromLeft (10);
    // Splits what is left evenly around a 10-pixel gap: at the initial size 792 pixels remain,
    // giving two panels of 391.
    banksPanel = exportRow.removeFromLeft ((exportRow.getWidth() - 10) / 2);
    exportRow.removeFromLeft (10);
    sysexPanel = exportRow;

    r.removeFromBottom (10);
    keyboard.setBounds (r.removeFromBottom (66));
    // Divides the width by the 43 white keys of the range set in the constructor, so the keys fill
    // the row exactly. Changing that range means changing this number.
    keyboard.setKeyWidth ((float) keyboard.getWidth() / 43.0f);

    r.removeFromBottom (10);
    voicePanel = r.removeFromRight (480);
    r.removeFromRight (12);

    auto list = r;
    auto top = list.removeFromTop (30);
    addBanksButton.setBounds (top.removeFromLeft (112));
    top.removeFromLeft (6);
    addFolderButton.setBounds (top.removeFromLeft (112));
    top.removeFromLeft (6);
    removeButton.setBounds (top.removeFromLeft (78));
    top.removeFromLeft (6);
    clearButton.setBounds (top.removeFromLeft (78));
    top.removeFromLeft (12);
    // The search field gets what the four buttons leave, 230 pixels at the initial size.
    searchField.setBounds (top);
    list.removeFromTop (8);

    auto bottom = list.removeFromBottom (30);
    selectAllButton.setBounds (bottom.removeFromLeft (92));
    bottom.removeFromLeft (5);
    deselectAllButton.setBounds (bottom.removeFromLeft (92));
    bottom.removeFromLeft (5);
    tickButton.setBounds (bottom.removeFromLeft (96));
    bottom.removeFromLeft (5);
    untickButton.setBounds (bottom.removeFromLeft (96));
    bottom.removeFromLeft (5);
    untickCopiesButton.setBounds (bottom.removeFromLeft (108));
    bottom.removeFromLeft (5);
    // The count takes the rest of the row, about 131 pixels at the initial size, so wider buttons
    // would come out of its space.
    countLabel.setBounds (bottom);
    list.removeFromBottom (6);

    table.setBounds (list);

    // A margin of 14 on all sides and another 22 at the top for the title that paint() draws. A
    // 150-pixel panel therefore has 150 - 28 - 22 = 100 pixels of usable height.
    const auto content = [] (juce::Rectangle<int> panel) { return panel.reduced (14).withTrimmedTop (22); };

    auto voice = content (voicePanel);
    auto nameRow = voice.removeFromTop (28);
    nameLabel.setBounds (nameRow.removeFromLeft (46));
    nameField.setBounds (nameRow.removeFromLeft (150));
    nameRow.removeFromLeft (10);
    savePatchButton.setBounds (nameRow.removeFromLeft (120));
    voice.removeFromTop (10);
    voiceView.setBounds (voice);

    auto exporting = content (exportPanel);
    auto nameLine = exporting.removeFromTop (28);
    exportNameLabel.setBounds (nameLine.removeFromLeft (86));
    exportNameField.setBounds (nameLine);
    exporting.removeFromTop (10);
    auto folderRow = exporting.removeFromTop (28);
    outputFolderButton.setBounds (folderRow.removeFromLeft (130));
    folderRow.removeFromLeft (8);
    showButton.setBounds (folderRow.removeFromLeft (70));
    exporting.removeFromTop (4);
    folderLabel.setBounds (exporting.removeFromTop (34));

    // The banks panel holds 28 + 4 + 24 + 24 above its 30-pixel button row, 110 pixels in 100:
    // the two toggle rows are 20 high and the gap below the size row 2, so nothing overlaps.
    auto banks = content (banksPanel);
    auto sizeRow = banks.removeFromTop (28);
    bankSizeLabel.setBounds (sizeRow.removeFromLeft (110));
    bankSizeBox.setBounds (sizeRow.removeFromLeft (150));
    banks.removeFromTop (2);
    auto optionRow = banks.removeFromTop (20);
    effectsToggle.setBounds (optionRow.removeFromLeft (180));
    levelToggle.setBounds (optionRow);
    singlePatchesToggle.setBounds (banks.removeFromTop (20).withWidth (220));
    // Taken from the bottom instead of below the toggles, so the button lines up with the one in
    // the sysex panel, which is placed the same way.
    auto banksButtonRow = banks.removeFromBottom (30);
    exportBanksButton.setBounds (banksButtonRow.removeFromRight (150));
    banksButtonRow.removeFromRight (8);
    bankSummaryLabel.setBounds (banksButtonRow);

    auto sysex = content (sysexPanel);
    sysexInfoLabel.setBounds (sysex.removeFromTop (40));
    auto singleRow = sysex.removeFromTop (24);
    singleVoicesToggle.setBounds (singleRow.withWidth (juce::jmin (300, singleRow.getWidth())));
    auto sysexButtonRow = sysex.removeFromBottom (30);
    exportSysexButton.setBounds (sysexButtonRow.removeFromRight (150));
    sysexButtonRow.removeFromRight (8);
    sysexSummaryLabel.setBounds (sysexButtonRow);

    // Runs after the table has its bounds. The visible content width leaves out the scroll bar, so
    // the last column does not slide under it.
    table.getHeader().resizeAllColumnsToFit (table.getVisibleContentWidth());
}

//==============================================================================
bool Main::isInterestedInFileDrag (const juce::StringArray&)
{
    // Accepts any drag without looking at the names; sorting out what was dropped is left to
    // load().
    return true;
}

void Main::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void Main::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void Main::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the drag without a call to fileDragExit, so the highlight has to be switched off
    // here as well.
    dragOver = false;
    juce::Array<juce::File> dropped;
    for (const auto& path : files)
        dropped.add (juce::File (path));
    load (dropped);
    repaint();
}

void Main::pick (bool folder)
{
    // Kept beyond this call, because launchAsync returns at once and the chooser has to live until
    // the user answers. Picking again replaces the previous chooser.
    chooser = std::make_unique<juce::FileChooser> (folder ? "Add a folder of DX7 banks" : "Add DX7 banks",
                                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   folder ? juce::String() : juce::String ("*.syx;*.SYX"), true);
    const int flags = folder ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::canSelectMultipleItems;
    // Cancelling gives an empty list of results, so load() has to cope with no files.
    chooser->launchAsync (flags, [this] (const juce::FileChooser& c) { load (c.getResults()); });
}

//==============================================================================
int Main::getNumRows()
{
    // Counts the rows shown, not the entries: a search makes this smaller than the full list.
    return (int) view.size();
}

void Main::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (Theme::accent.withAlpha (0.28f));
    else if (row % 2 == 1)
        g.fillAll (Theme::panel.withAlpha (0.5f));
}

void Main::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (row < 0 || row >= (int) view.size())
        return;
    const int index = view[(size_t) row];
    const auto& e = entries[(size_t) index];

    if (columnId == 1)
    {
        const juce::Rectangle<float> box ((float) (width / 2 - 7), (float) (height / 2 - 7), 14.0f, 14.0f);
        if (e.ticked)
        {
            g.setColour (Theme::accent);
            g.fillRoundedRectangle (box, 3.0f);
            juce::Path check;
            check.startNewSubPath (box.getX() + 3.5f, box.getY() + 7.0f);
            check.lineTo (box.getX() + 6.0f, box.getY() + 10.5f);
            check.lineTo (box.getX() + 11.0f, box.getY() + 3.5f);
            g.setColour (Theme::text);
            g.strokePath (check, juce::PathStrokeType (1.8f));
        }
        else
        {
            g.setColour (Theme::edgeHi);
            g.drawRoundedRectangle (box, 3.0f, 1.2f);
        }
        return;
    }

    juce::String text;
    juce::Colour colour = Theme::muted;
    juce::Font font = cellFont();
    auto justification = juce::Justification::centredLeft;

    switch (columnId)
    {
        case 2:
            text = juce::String (index + 1);
            colour = Theme::dim;
            justification = juce::Justification::centredRight;
            break;
        case 3:
            text = e.voice.name.isEmpty() ? juce::String ("(no name)") : e.voice.name;
            colour = Theme::text;
            font = Theme::mono (12.5f);
            break;
        case 4:
            text = e.bank;
            break;
        case 5:
            text = juce::String (e.number);
            justification = juce::Justification::centredRight;
            break;
        case 6:
            text = juce::String (e.voice.algorithm);
            justification = juce::Justification::centredRight;
            break;
        case 7:
            text = e.tags();
            colour = e.copyOf.isNotEmpty() ? Theme::danger.withAlpha (0.85f)
                   : e.severity() == 0     ? Theme::wire
                                           : Theme::muted;
            font = Theme::font (11.5f, false);
            break;
        default:
            return;
    }

    if (! e.ticked)
        colour = colour.withMultipliedAlpha (0.45f);

    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (6, 0, width - 10, height), justification, true);
}

juce::String Main::getCellTooltip (int row, int columnId)
{
    if (row < 0 || row >= (int) view.size())
        return {};
    const auto& e = entries[(size_t) view[(size_t) row]];

    if (columnId == 1)
        return e.ticked ? "Ticked for export" : "Not exported";

    if (columnId == 7)
    {
        // The copy line goes above the report's notes. "Converts closely" appears only when there
        // are no notes and the voice is not a copy.
        auto lines = e.report.notes();
        if (e.copyOf.isNotEmpty())
            lines.insert (0, "The same sound as " + e.copyOf);
        return lines.isEmpty() ? juce::String ("Converts closely") : lines.joinIntoString ("\n");
    }
    return {};
}

void Main::fitNumberColumns()
{
    int lastRow = 0, lastNumber = 0;
    for (const int index : view)
    {
        lastRow = std::max (lastRow, index + 1);
        lastNumber = std::max (lastNumber, entries[(size_t) index].number);
    }
    const std::array<int, 2> least { numberCellWidth (lastRow), numberCellWidth (lastNumber) };
    if (least == numberColumnLeast)
        return;
    numberColumnLeast = least;

    // A header's minimum widths are fixed when its columns are added, and taking a column out
    // would make the table sort itself again; so a header with the new minimums replaces it.
    const auto& old = table.getHeader();
    auto header = std::make_unique<juce::TableHeaderComponent>();
    for (const auto& c : columns)
    {
        const int minimum = std::max (c.minimum, c.id == 2 ? least[0] : c.id == 5 ? least[1] : 0);
        int flags = juce::TableHeaderComponent::visible;
        if (c.sortable)
            flags |= juce::TableHeaderComponent::resizable | juce::TableHeaderComponent::sortable;
        if (old.getSortColumnId() == c.id)
            flags |= old.isSortedForwards() ? juce::TableHeaderComponent::sortedForwards
                                            : juce::TableHeaderComponent::sortedBackwards;
        const int width = old.getColumnWidth (c.id) > 0 ? old.getColumnWidth (c.id) : c.width;
        header->addColumn (c.title, c.id, std::max (width, minimum), minimum, std::max (c.maximum, minimum), flags);
    }
    header->setStretchToFitActive (true);
    header->setPopupMenuActive (false);
    header->setColour (juce::TableHeaderComponent::backgroundColourId, Theme::panelHi);
    header->setColour (juce::TableHeaderComponent::textColourId, Theme::muted);
    header->setColour (juce::TableHeaderComponent::outlineColourId, Theme::edge);
    header->setColour (juce::TableHeaderComponent::highlightColourId, Theme::accent.withAlpha (0.3f));
    table.setHeader (std::move (header));

    if (table.getWidth() > 0)
        table.getHeader().resizeAllColumnsToFit (table.getVisibleContentWidth());
}

void Main::backgroundClicked (const juce::MouseEvent&)
{
    // Clearing the selection reaches selectedRowsChanged in turn, which empties the voice panel
    // and disables the name field.
    table.deselectAllRows();
}

void Main::deleteKeyPressed (int)
{
    removeHighlighted();
}

void Main::selectedRowsChanged (int)
{
    // With nothing highlighted the panel is cleared, but playHighlighted then loads nothing, so
    // the keyboard goes on playing the last voice.
    showHighlight();
    playHighlighted();
}

void Main::showHighlight()
{
    const int index = highlightedEntry();
    // The view keeps a plain pointer into entries. Adding or removing entries can move or destroy
    // what it points at, so this has to run again after such a change, before the view is painted.
    voiceView.entry = index >= 0 ? &entries[(size_t) index] : nullptr;
    voiceView.repaint();

    nameField.setEnabled (index >= 0);
    savePatchButton.setEnabled (index >= 0);
    // Filled without a change message. Otherwise merely selecting a voice would count as renaming
    // it, which would throw away its cached patch and mark the copies again.
    nameField.setText (index >= 0 ? entries[(size_t) index].voice.name : juce::String(), false);
}
