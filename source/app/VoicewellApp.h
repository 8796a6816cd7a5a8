#pragma once

#include "synth/ui/Look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The program: one main window holding the librarian, or with "--snapshot <png> <files...>"
    a picture of the librarian with those files loaded, written without opening a window. */
class VoicewellApp : public juce::JUCEApplication
{
public:
    VoicewellApp();
    ~VoicewellApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** Only one window runs at a time; a snapshot runs whatever else does. */
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Quits; while a synthesizer export runs, first cancels it and waits for its thread. */
    void systemRequestedQuit() override;

    /** Renders the librarian with the given DX7 files and folders loaded (quoted or not) and
        writes the picture to png, replacing an existing PNG image there but nothing else.
        Returns an empty string, or the one-line reason it wrote nothing. */
    static juce::String snapshot (const juce::String& png, const juce::StringArray& sources);

    juce::DocumentWindow* getWindow() const { return window.get(); }

private:
    void openWindow();

    Orb::UI::Look look; // the default look of every window the program opens, from initialise to shutdown
    std::unique_ptr<juce::DocumentWindow> window;
};
