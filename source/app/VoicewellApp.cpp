#include "app/VoicewellApp.h"

#include "app/MainComponent.h"
#include "synth/FileReading.h"
#include "synth/SafeWrite.h"
#include "synth/ui/Theme.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace
{
class Window : public juce::DocumentWindow
{
public:
    Window()
        : juce::DocumentWindow ("Voicewell", Orb::UI::Theme::bg, juce::DocumentWindow::allButtons, true)
    {
    }

    void closeButtonPressed() override
    {
        // Asks the application instead of deleting the window, so closing it takes the same route
        // as any other quit request.
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }

    /** The least and most the content may be resized to. */
    void setContentLimits (int minWidth, int minHeight, int maxWidth, int maxHeight)
    {
        contentLimits = Limits { minWidth, minHeight, maxWidth, maxHeight };
        limitsFrame.reset();
        fitLimitsToFrame();
    }

    void moved() override
    {
        juce::DocumentWindow::moved();
        fitLimitsToFrame();
    }

    void resized() override
    {
        juce::DocumentWindow::resized();
        fitLimitsToFrame();
    }

private:
    // The framework applies a window's size limits to the window with the frame that the window
    // manager draws around it, which is known only once the window is shown; so the limits are
    // set again, frame added, whenever the frame may have become known or changed.
    void fitLimitsToFrame()
    {
        const auto* peer = getPeer();
        const auto known = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
        const auto frame = known ? *known : juce::BorderSize<int>();
        if (! contentLimits || limitsFrame == frame)
            return; // no limits yet, or they hold for this frame already
        limitsFrame = frame;
        const int w = frame.getLeftAndRight(), h = frame.getTopAndBottom();
        const auto& c = *contentLimits;
        setResizeLimits (c.minWidth + w, c.minHeight + h, c.maxWidth + w, c.maxHeight + h);
    }

    struct Limits
    {
        int minWidth, minHeight, maxWidth, maxHeight;
    };

    std::optional<Limits> contentLimits;
    std::optional<juce::BorderSize<int>> limitsFrame;
};

/** True when the file begins with the eight bytes that open every PNG image. */
bool isPngImage (const juce::File& file)
{
    static const juce::uint8 signature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    juce::FileInputStream in (file);
    juce::uint8 head[8] = {};
    // A file shorter than eight bytes fails the count and is no PNG, so an empty file is refused
    // as a target too.
    return in.openedOk() && in.read (head, 8) == 8 && std::memcmp (head, signature, 8) == 0;
}

/** Index of the "--snapshot" token when a PNG path follows it, else -1. */
int snapshotIndex (const juce::StringArray& tokens)
{
    const int s = tokens.indexOf ("--snapshot");
    return s >= 0 && s + 1 < tokens.size() ? s : -1;
}

juce::StringArray tokensOf (const juce::String& commandLine)
{
    return juce::StringArray::fromTokens (commandLine, true);
}

/** Why the picture may not go to png, or an empty string. */
juce::String refusal (const juce::File& png)
{
    if (Orb::isFolder (png))
        return "Won't replace " + png.getFullPathName() + ": it is a folder";
    // Only a regular file is opened to look at: a pipe would wait for a writer for ever.
    if (png.exists() && ! (Orb::isRegularFile (png) && isPngImage (png)))
        return "Won't replace " + png.getFullPathName() + ": it isn't a PNG image";
    return {};
}
} // namespace

VoicewellApp::VoicewellApp() = default;

VoicewellApp::~VoicewellApp()
{
    window = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

const juce::String VoicewellApp::getApplicationName()
{
    return "Voicewell";
}

const juce::String VoicewellApp::getApplicationVersion()
{
    return "0.2.0";
}

bool VoicewellApp::moreThanOneInstanceAllowed()
{
    // A snapshot opens no window and no device, so it may run beside an open copy.
    return snapshotIndex (tokensOf (getCommandLineParameters())) >= 0;
}

void VoicewellApp::initialise (const juce::String& commandLine)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto tokens = tokensOf (commandLine);
    const int s = snapshotIndex (tokens);

    if (s < 0)
    {
        // Without a display there is nowhere to put the window, and the framework would crash
        // trying; a snapshot needs none.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::fprintf (stderr, "Voicewell needs a display; --snapshot out.png files... works without one\n");
            setApplicationReturnValue (1);
            quit();
            return;
        }
        openWindow();
        return;
    }

    juce::StringArray sources;
    for (int i = s + 2; i < tokens.size(); ++i)
        sources.add (tokens[i]);

    const auto error = snapshot (tokens[s + 1], sources);
    if (error.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        setApplicationReturnValue (1);
    }
    quit();
}

juce::String VoicewellApp::snapshot (const juce::String& pngArgument, const juce::StringArray& sources)
{
    const juce::File png (pngArgument.unquoted());
    if (auto reason = refusal (png); reason.isNotEmpty())
        return reason;

    Main main (false);
    juce::Array<juce::File> files;
    for (const auto& source : sources)
        files.add (juce::File (source.unquoted()));
    main.load (files);
    if (! main.view.empty())
        main.table.selectRow (0);

    const auto image = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    const auto cannotWrite = "Couldn't write " + png.getFullPathName();

    juce::MemoryOutputStream picture;
    juce::PNGImageFormat format;
    if (! format.writeImageToStream (image, picture))
        return cannotWrite;

    if (auto reason = refusal (png); reason.isNotEmpty())
        return reason;
    if (! writeFileSafely (png, picture.getData(), picture.getDataSize()))
        return cannotWrite;
    return {};
}

void VoicewellApp::openWindow()
{
    auto w = std::make_unique<Window>();
    w->setUsingNativeTitleBar (true);
    w->setContentOwned (new Main (true), true);
    w->setResizable (true, false);
    w->setContentLimits (Main::smallestWidth, Main::smallestHeight, 4000, 3000);
    w->centreWithSize (w->getWidth(), w->getHeight());
    w->setVisible (true);
    window = std::move (w);
}

void VoicewellApp::shutdown()
{
    window = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void VoicewellApp::anotherInstanceStarted (const juce::String&)
{
}

void VoicewellApp::systemRequestedQuit()
{
    // Nothing may be left half-written: a running export is stopped and waited for first.
    if (window != nullptr)
    {
        if (auto* main = dynamic_cast<Main*> (window->getContentComponent()); main != nullptr && main->exportRunning())
        {
            // Returns at once and quits later from the callback, once the export has ended.
            main->finishExportThen ([] { quit(); });
            return;
        }
    }
    quit();
}
