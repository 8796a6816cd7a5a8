#include "app/MainComponent.h"

#include "app/DX7Export.h"
#include "app/ExportNames.h"

juce::String Main::base() const
{
    return exportBase (exportNameField.getText());
}

std::vector<DX::Voice> Main::tickedVoices() const
{
    std::vector<DX::Voice> voices;
    for (const auto& e : entries)
        if (e.ticked)
            voices.push_back (e.voice);
    return voices;
}

juce::Array<juce::File> Main::sysexTargets() const
{
    const int t = (int) std::count_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.ticked; });
    return ::sysexTargets (t, outputFolder, base(), singleVoicesToggle.getToggleState());
}

void Main::confirmThen (const juce::Array<juce::File>& targets, std::function<void()> then)
{
    const auto message = replaceQuestion (outputFolder, targets);
    if (message.isEmpty())
    {
        then();
        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Replace what's there?")
                             .withMessage (message)
                             .withButton ("Replace")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);

    juce::Component::SafePointer<Main> safe (this);
    juce::AlertWindow::showAsync (options, [safe, then = std::move (then)] (int result)
    {
        if (result == 1 && safe != nullptr)
            then();
    });
}

void Main::exportSysex()
{
    const auto voices = tickedVoices();
    if (voices.empty())
        return;

    LogBatch batch (*this);
    for (const auto& line : ::exportSysex (voices, outputFolder, base(), singleVoicesToggle.getToggleState()))
        log (line);
}

void Main::chooseOutputFolder()
{
    chooser = std::make_unique<juce::FileChooser> ("Where exports go", outputFolder, juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [this] (const juce::FileChooser& c)
                          {
                              const auto chosen = c.getResult();
                              if (chosen != juce::File())
                                  setOutputFolder (chosen);
                          });
}

void Main::setOutputFolder (const juce::File& folder)
{
    outputFolder = folder;
    folderLabel.setText (outputFolder.getFullPathName(), juce::dontSendNotification);
}

void Main::showOutputFolder()
{
    outputFolder.createDirectory();
    outputFolder.revealToUser();
}
