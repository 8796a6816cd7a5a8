/*
 * Drives the application object itself through initialise, use of its window and shutdown, without
 * entering a message loop. The fixture makes a new object for each test but does not initialise
 * it, so a test has to call initialise before it looks at the window or its content. Content is
 * reached through the window each time, so it follows the window as it is opened and closed.
 * Message handling happens only where a test pumps for it.
 */
#include "LiveSupport.h"
#include "OwnProcess.h"
#include "app/MainComponent.h"
#include "app/VoicewellApp.h"
#include "support/WindowManager.h"

#include <gtest/gtest.h>

namespace
{
/** The application object as the program makes it, without the program's message loop. */
class ApplicationWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display";
        // JUCE takes a process for a standalone application when this pointer is not null. The
        // function itself can return null because the fixture makes the object on the next line.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        app = std::make_unique<VoicewellApp>();
    }

    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and then app is still null. Tests that have
        // already shut the application down get a second shutdown here, so a repeated call has to
        // be harmless.
        if (app != nullptr)
            app->shutdown();
        app = nullptr;
        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    Main* content() const
    {
        // Gives null both when there is no window and when its content is of another type, so an
        // ASSERT_NE on it covers both.
        auto* window = app->getWindow();
        return window == nullptr ? nullptr : dynamic_cast<Main*> (window->getContentComponent());
    }

    std::unique_ptr<VoicewellApp> app;
};

TEST_F (ApplicationWindow, TheWindowOpensTitledVoicewellAt1180By860AndQuitsOnItsCloseButton)
{
    // It quits, so it runs where no later test needs the message loop.
    TestSupport::inOwnProcess ([this]
    {
        EXPECT_EQ (app->getApplicationName(), "Voicewell");
        EXPECT_EQ (app->getApplicationVersion(), "0.2.0");
        EXPECT_FALSE (app->moreThanOneInstanceAllowed());

        app->initialise ({});
        auto* window = app->getWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Voicewell");
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        EXPECT_TRUE (window->isResizable());
        ASSERT_NE (content(), nullptr);
        EXPECT_EQ (content()->getWidth(), 1180);
        EXPECT_EQ (content()->getHeight(), 860);
        EXPECT_TRUE (content()->audioButton.isEnabled());

        // Checked before the click as well, so that the stop message seen afterwards can only come
        // from the close button.
        EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
        window->closeButtonPressed();
        EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

        app->shutdown();
        EXPECT_EQ (app->getWindow(), nullptr);
    });
}

TEST_F (ApplicationWindow, TheSizeLimitsHoldForTheContentInsideTheWindowManagersFrame)
{
    TestSupport::ignoreXErrorsAsTheProgramDoes();
    // Stands before initialise opens the window, and goes at the end of the test body, before
    // TearDown shuts the application down.
    TestSupport::WindowManager windowManager;
    app->initialise ({});
    auto* window = app->getWindow();
    ASSERT_NE (window, nullptr);

    // The framework learns the frame when the window manager next tells it where the window is,
    // which a move makes it do.
    const auto framed = [window]
    {
        // The frame size is optional and stays empty until it is known; a frame of zero height
        // counts as not framed yet.
        const auto frame = window->getPeer()->getFrameSizeIfPresent();
        return frame && frame->getTopAndBottom() > 0;
    };
    for (int i = 0; i < 40 && ! framed(); ++i)
    {
        // Alternates one pixel down and one up, so each try is a real move but the window does not
        // wander.
        window->setTopLeftPosition (window->getX(), window->getY() + (i % 2 == 0 ? 1 : -1));
        TestSupport::pumpUntil (framed, 250);
    }
    ASSERT_TRUE (framed()) << "the window manager frames the window";

    // Goes through the window's constrainer, which a plain setBounds would bypass.
    window->setBoundsConstrained (window->getBounds().withSize (400, 300));
    EXPECT_EQ (content()->getWidth(), Main::smallestWidth);
    EXPECT_EQ (content()->getHeight(), Main::smallestHeight);
}

TEST_F (ApplicationWindow, ArgumentsWithoutASnapshotPathOpenTheWindowAndLoadNothing)
{
    for (const auto* commandLine : { "bank.syx --other", "--snapshot", "\"--snapshot\" out.png" })
    {
        app->initialise (commandLine);
        ASSERT_NE (content(), nullptr) << commandLine;
        EXPECT_TRUE (content()->entries.empty()) << commandLine;
        // An empty log gives no lines, and lines[0] is then an empty string, so it fails the count
        // below instead of reading out of range.
        auto lines = juce::StringArray::fromLines (content()->logView.getText());
        if (lines[0].startsWith ("Audio: "))
            lines.remove (0); // a machine without an audio device says so first
        EXPECT_EQ (lines.size(), 1) << commandLine;
        // Closes this round's window, so the next command line starts afresh.
        app->shutdown();
    }
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
}

TEST_F (ApplicationWindow, EveryWindowItOpensTakesTheThemesLookUntilShutdown)
{
    const auto defaultIsTheLook = []
    { return dynamic_cast<Orb::UI::Look*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; };
    EXPECT_FALSE (defaultIsTheLook());

    app->initialise ({});
    EXPECT_TRUE (defaultIsTheLook());

    // The export's progress window, like every alert, is made by the default look and draws with it.
    struct Idle : juce::ThreadWithProgressWindow
    {
        Idle() : juce::ThreadWithProgressWindow ("Exporting Orbalin_X banks", true, true) {}
        void run() override {}
    };
    {
        // The thread is never launched, as making the object is enough to create its alert window.
        // The block destroys it before shutdown takes the look away.
        Idle progress;
        ASSERT_NE (progress.getAlertWindow(), nullptr);
        EXPECT_NE (dynamic_cast<Orb::UI::Look*> (&progress.getAlertWindow()->getLookAndFeel()), nullptr);
    }

    app->shutdown();
    EXPECT_FALSE (defaultIsTheLook());
}
} // namespace
