// The librarian's live audition: the conversion cache, the audio and MIDI devices, the on-screen
// keyboard and the "Audio and MIDI" dialog.

#include "app/MainComponent.h"

#include "synth/ui/Theme.h"

namespace
{
// 0..3: one bit per option; an entry's convertedKey of -1 means nothing is cached.
int optionsKey (const DX::Options& options)
{
    return (options.effects ? 1 : 0) + 2 * (options.level ? 1 : 0);
}

// A sample rate for the player's MIDI collector while no device runs it.
constexpr double idleSampleRate = 48000.0;
} // namespace

DX::Options Main::options() const
{
    DX::Options o;
    o.effects = effectsToggle.getToggleState();
    o.level = levelToggle.getToggleState();
    return o;
}

juce::ValueTree Main::convertedCurrent()
{
    const int index = highlightedEntry();
    if (index < 0)
        return {};

    auto& e = entries[(size_t) index];
    const auto o = options();
    const int key = optionsKey (o);

    if (key != e.convertedKey)
    {
        DX::convert (e.voice, *converter, o);
        e.converted = converter->saveState();
        e.convertedKey = key;
    }

    return e.converted;
}

void Main::playHighlighted()
{
    if (live == nullptr)
        return;

    const auto tree = convertedCurrent();
    if (tree.isValid())
        live->loadState (tree);
}

void Main::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    auto m = juce::MidiMessage::noteOn (channel, note, velocity);
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    player.getMidiMessageCollector().addMessageToQueue (m);
}

void Main::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    auto m = juce::MidiMessage::noteOff (channel, note);
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    player.getMidiMessageCollector().addMessageToQueue (m);
}

void Main::openAudio()
{
    live = std::make_unique<OrbalinProcessor>();

    const auto error = deviceManager.initialiseWithDefaultDevices (0, 2);
    const bool running = deviceManager.getCurrentAudioDevice() != nullptr;

    // Without any device the manager opens nothing and reports no error.
    if (error.isNotEmpty())
        log ("Audio: " + error);
    else if (! running)
        log ("Audio: no output device found; choose one with Audio and MIDI...");

    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

    player.setProcessor (live.get());
    deviceManager.addAudioCallback (&player);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    // The player sets its collector's rate only when a device starts; until then the
    // on-screen keys still need a collector that is ready for them.
    if (! running)
        player.getMidiMessageCollector().reset (idleSampleRate);

    keyboardState.addListener (this);
}

void Main::closeAudio()
{
    // The dialog's selector uses the device manager, which goes with Main.
    if (auto* dialog = audioDialog.getComponent())
        delete dialog;

    keyboardState.removeListener (this);
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&player);
    player.setProcessor (nullptr);
}

void Main::showAudioDialog()
{
    if (! liveMode)
        return;

    if (auto* open = audioDialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 0, 0, 2,
                                                                          true, false, true, false);
    selector->setSize (520, 420);

    juce::DialogWindow::LaunchOptions o;
    o.content.setOwned (selector.release());
    o.dialogTitle = "Audio and MIDI";
    o.dialogBackgroundColour = Orb::UI::Theme::panel;
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    audioDialog = o.launchAsync();
}
