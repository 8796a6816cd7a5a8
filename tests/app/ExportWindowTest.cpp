// The synthesizer export with its progress window, and the replace boxes, on a display with a
// window manager. These tests run one at a time (see tests.cmake).
#include "ExportTestKit.h"
#include "Librarian.h"
#include "LiveSupport.h"
#include "OwnProcess.h"
#include "app/OrbExport.h"
#include "app/VoicewellApp.h"
#include "support/WindowManager.h"

using TestSupport::voice;

namespace
{
using TestSupport::WindowManager;

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// Looks through the top-level windows for an alert with this title that is on the screen, and
// returns null if there is none. The tests call it again and again while the message loop runs,
// both to wait for a box and to wait until it is gone. The box isn't owned by the caller, so the
// pointer must not be used after the box is closed.
juce::AlertWindow* findBox (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (box->getName() == title && box->isShowing())
                return box;
    return nullptr;
}

// Sets up the main component in a real window with an output folder of its own, without starting
// the whole application. The tests load voices, click the export button and run the message loop
// until the result shows.
class ExportWindow : public ::testing::Test
{
protected:
    // Its own home with a trash can, so a replaced folder has somewhere to go.
    ExportTestKit::ScopedHome home { ExportTestKit::Trash::ready };
    ExportTestKit::TempFolder out;
    TestSupport::TempFolder files;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<Main> main;
    std::unique_ptr<juce::DocumentWindow> window;

    void SetUp() override
    {
        // Skipping here leaves out the test body, but TearDown still runs, with main and the
        // windows still null.
        if (! haveDisplay())
            GTEST_SKIP() << "needs a display (tools/test provides one)";
        TestSupport::ignoreXErrorsAsTheProgramDoes();
        // Started before the window is made, so that the window is managed from its first moment.
        windowManager = std::make_unique<WindowManager>();

        main = std::make_unique<Main> (false);
        main->setOutputFolder (out.folder);
        main->levelToggle.setToggleState (false, juce::dontSendNotification);

        window = std::make_unique<juce::DocumentWindow> ("Voicewell", juce::Colours::black, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        // The window doesn't own the component, which stays with the fixture. The second argument
        // fits the window to the component, and the next line keeps that size while centring it.
        window->setContentNonOwned (main.get(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        // The condition is never true, so this just runs the message loop for 200 ms to get the
        // window on the screen.
        ExportTestKit::pumpUntil ([] { return false; }, 200);
    }

    void TearDown() override
    {
        // A test that ended early may leave an export running, and main must not be destroyed
        // under it. This waits up to a minute for its end.
        if (main != nullptr)
            ExportTestKit::pumpUntil ([this] { return ! main->exportRunning(); }, 60000);
        // The window goes first because it still holds a plain pointer to main as its content.
        window = nullptr;
        main = nullptr;
        windowManager = nullptr;
    }

    // Each voice gets its index as seed, so no two sound alike. Exactly 32 voices are written as a
    // bank dump and other counts as single dumps, in the same order either way.
    void loadVoices (int count)
    {
        std::vector<DX::Voice> voices;
        for (int i = 0; i < count; ++i)
            voices.push_back (voice ("V " + juce::String (i), i));
        juce::Array<juce::File> list;
        list.add (TestSupport::writeVoices (files / "bank.syx", voices));
        main->load (list);
    }

    juce::StringArray logLines() const { return juce::StringArray::fromLines (main->logView.getText()); }

    // The lines added since the log had count lines. Tests take the count after loading, so the
    // lines of the load are left out.
    juce::StringArray logSince (int count) const
    {
        auto lines = logLines();
        lines.removeRange (0, count);
        return lines;
    }

    // triggerClick only posts a message, so nothing has happened when this returns. The caller has
    // to run the message loop to see the click's effect.
    void clickExport() { main->exportBanksButton.triggerClick(); }
};

TEST_F (ExportWindow, ExportOrbalinShowsItsProgressWindowAndLogsItsLines)
{
    // Enough voices that the export outlasts the first paint of a new window.
    loadVoices (30);
    const int before = logLines().size();

    clickExport();
    // Waits for the export to start, and shows the log on failure because a refused export gives
    // its reason there.
    ASSERT_TRUE (ExportTestKit::pumpUntil ([this] { return main->exportRunning(); })) << main->logView.getText();
    auto* progress = main->orbExport->getAlertWindow();
    ASSERT_NE (progress, nullptr);
    EXPECT_TRUE (progress->isShowing());
    EXPECT_EQ (progress->getName(), "Exporting Orbalin_X banks");
    EXPECT_TRUE (progress->isCurrentlyModal());
    // The button is off while an export runs, so a second one can't be started from it, and it
    // must be on again at the end.
    EXPECT_FALSE (main->exportBanksButton.isEnabled());

    ASSERT_TRUE (ExportTestKit::pumpUntil ([this] { return ! main->exportRunning(); }, 120000));
    EXPECT_EQ (logSince (before), TestSupport::lines ({ "Exporting 30 voices as Orbalin_X banks into " + out.folder.getFullPathName(),
                                                        "  DX Selection.orbbank: 30 patches",
                                                        "Done. In Orbalin_X, click Load bank and choose one of these." }));
    EXPECT_TRUE (main->exportBanksButton.isEnabled());
    juce::String name;
    EXPECT_EQ (OrbalinProcessor::readBank (out / "DX Selection.orbbank", name).size(), 30u);
}

TEST_F (ExportWindow, TheReplaceBoxCancelsOrReplaces)
{
    loadVoices (3);
    main->singlePatchesToggle.setToggleState (true, juce::dontSendNotification);
    // Both things the export would write exist already, a bank file and a folder of patches, so
    // the box has to come up.
    ASSERT_TRUE ((out / "DX Selection.orbbank").replaceWithText ("old bank"));
    ASSERT_TRUE ((out / "DX Selection patches").getChildFile ("001 OLD.orbalin").create());
    const int before = logLines().size();

    clickExport();
    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (ExportTestKit::pumpUntil ([&] { return (box = findBox ("Replace what's there?")) != nullptr; }));
    EXPECT_EQ (box->getNumButtons(), 2);
    box->triggerButtonClick ("Cancel");
    ASSERT_TRUE (ExportTestKit::pumpUntil ([] { return findBox ("Replace what's there?") == nullptr; }));
    // Runs the loop a little longer after the box has closed, so that an export started by mistake
    // would have time to show itself before the checks.
    ExportTestKit::pumpUntil ([] { return false; }, 200);

    EXPECT_FALSE (main->exportRunning());
    EXPECT_EQ (logLines().size(), before) << "a cancelled box logs nothing";
    EXPECT_EQ ((out / "DX Selection.orbbank").loadFileAsString(), "old bank");
    EXPECT_EQ (ExportTestKit::namesIn (out / "DX Selection patches"), TestSupport::lines ({ "001 OLD.orbalin" }));

    clickExport();
    ASSERT_TRUE (ExportTestKit::pumpUntil ([&] { return (box = findBox ("Replace what's there?")) != nullptr; }));
    box->triggerButtonClick ("Replace");
    // Waits for the four log lines and not for exportRunning to be false, which it also is before
    // the export has started.
    ASSERT_TRUE (ExportTestKit::pumpUntil ([&] { return logSince (before).size() == 4; }, 120000));
    EXPECT_FALSE (main->exportRunning());

    const auto log = logSince (before);
    ASSERT_EQ (log.size(), 4);
    EXPECT_EQ (log[1], "  DX Selection.orbbank: 3 patches");
    EXPECT_EQ (log[2], "  Single patches in DX Selection patches");
    EXPECT_EQ (log[3], "Done. In Orbalin_X, click Load bank and choose one of these.");
    // Just the folder went to the trash. The old bank file was written over in place.
    EXPECT_EQ (ExportTestKit::namesIn (home.trash()), TestSupport::lines ({ "DX Selection patches" }));
    // The old patch file is gone from the folder, so the new patches weren't simply added to the
    // old ones.
    EXPECT_EQ (ExportTestKit::namesIn (out / "DX Selection patches"),
               TestSupport::lines ({ "001 V 0.orbalin", "002 V 1.orbalin", "003 V 2.orbalin" }));
    juce::String name;
    EXPECT_EQ (OrbalinProcessor::readBank (out / "DX Selection.orbbank", name).size(), 3u);
}

TEST_F (ExportWindow, AQuitDuringAnExportStopsItWaitsAndLeavesNothingHalfWritten)
{
    loadVoices (300);
    // Sent synchronously so that the box's handler has run before the export is clicked.
    main->bankSizeBox.setSelectedId (1, juce::sendNotificationSync); // banks of 32
    main->singlePatchesToggle.setToggleState (true, juce::dontSendNotification);
    const int before = logLines().size();

    clickExport();
    ASSERT_TRUE (ExportTestKit::pumpUntil ([this] { return main->exportRunning(); }));
    // Let it write a bank or so, then quit.
    ExportTestKit::pumpUntil ([this] { return (out / "DX Selection 01.orbbank").existsAsFile(); }, 60000);

    bool quit = false;
    // The function given here sets a local variable, so the test has to stay until it has been
    // called. It is expected once the running export has ended, not at once.
    main->finishExportThen ([&] { quit = true; });
    ASSERT_TRUE (ExportTestKit::pumpUntil ([&] { return quit; }, 30000));
    EXPECT_FALSE (main->exportRunning());

    const auto log = logSince (before);
    EXPECT_EQ (log[log.size() - 1], "Stopped.");
    // The export logs this line after the banks, so its absence shows that the stop came before
    // the single patches were done.
    EXPECT_FALSE (log.joinIntoString ("\n").contains ("Single patches in"));

    // Every bank there is whole, and no temporary file is left beside them.
    const auto names = ExportTestKit::namesIn (out.folder);
    // 300 voices make nine full banks and one of 12, and the folder of patches is the eleventh
    // name, so a complete export would leave 11.
    EXPECT_LT (names.size(), 11) << "the export was stopped before its end";
    for (const auto& n : names)
    {
        // Temporary files would show up as hidden ones, which namesIn lists as well.
        EXPECT_FALSE (n.startsWith (".")) << n;
        if (n.endsWith (".orbbank"))
        {
            juce::String bankName;
            EXPECT_EQ (OrbalinProcessor::readBank (out / n, bankName).size(), 32u) << n;
        }
    }
}

TEST_F (ExportWindow, SavingUnderANameThatGainsItsExtensionAsksBeforeReplacing)
{
    loadVoices (1);
    main->table.selectRow (0);
    const auto patch = main->convertedCurrent();
    // The name given below has no extension, and the file that stands in the way is the one with
    // it. The question must therefore be asked about the final name, not the typed one.
    ASSERT_TRUE ((out / "E.PIANO 2.orbalin").replaceWithText ("old patch"));
    const int before = logLines().size();

    // The first pass must change nothing and the second must replace the file. Both share one log,
    // which ends up with a single line because cancelling adds none.
    for (const auto* answer : { "Cancel", "Replace" })
    {
        main->savePatchAs (out / "E.PIANO 2", patch);
        juce::AlertWindow* box = nullptr;
        ASSERT_TRUE (ExportTestKit::pumpUntil ([&] { return (box = findBox ("Replace what's there?")) != nullptr; }));
        box->triggerButtonClick (answer);
        ASSERT_TRUE (ExportTestKit::pumpUntil ([] { return findBox ("Replace what's there?") == nullptr; }));
        ExportTestKit::pumpUntil ([] { return false; }, 100);
    }

    // The extension is added to the whole name. The dot in "E.PIANO 2" doesn't count as the start
    // of one, or the file would be called "E.orbalin".
    EXPECT_EQ (logSince (before), TestSupport::lines ({ "Saved " + (out / "E.PIANO 2.orbalin").getFullPathName()
                                                        + ". In Orbalin_X, click Load patch and choose it." }));
    EXPECT_EQ (ExportTestKit::namesIn (out.folder), TestSupport::lines ({ "E.PIANO 2.orbalin" }));
    OrbalinProcessor p;
    // The old text is no patch, so a file that loads must be the new one.
    EXPECT_TRUE (p.loadPatchFile (out / "E.PIANO 2.orbalin"));
}

/** The application as the program makes it, without the program's message loop (a quit only
    sends the loop its stop message, which a test can see). A quit ends that loop for good, so
    each test opens the program and quits in a process of its own. */
class ExportQuitWindow : public ::testing::Test
{
protected:
    ExportTestKit::TempFolder out;
    TestSupport::TempFolder files;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<VoicewellApp> app;

    // Only checks for a display. The program is opened by open(), which each test calls inside its
    // own process.
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "needs a display (tools/test provides one)";
    }

    // Does what the program's start does, but returns instead of entering the message loop. Call
    // close() before the process ends.
    void open()
    {
        TestSupport::ignoreXErrorsAsTheProgramDoes();
        windowManager = std::make_unique<WindowManager>();
        // JUCE takes a program for a standalone application when this function is set. It returns
        // null because the application object is made by hand on the next line.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        app = std::make_unique<VoicewellApp>();
        app->initialise ({});
    }

    // Takes down in reverse order what open() built: it waits for a running export, shuts the
    // application down while its object still exists, and stops the window manager after the
    // windows are gone. Without an open application it skips the first two steps.
    void close()
    {
        if (auto* m = main())
            ExportTestKit::pumpUntil ([m] { return ! m->exportRunning(); }, 60000);
        if (app != nullptr)
            app->shutdown();
        app = nullptr;
        juce::JUCEApplicationBase::createInstance = nullptr;
        windowManager = nullptr;
    }

    // Finds the main component through the application's window and gives null if the application,
    // the window or the expected content isn't there. The pointer is good only as long as the
    // window keeps that content.
    Main* main() const
    {
        auto* window = app == nullptr ? nullptr : app->getWindow();
        return window == nullptr ? nullptr : dynamic_cast<Main*> (window->getContentComponent());
    }
};

TEST_F (ExportQuitWindow, ClosingTheWindowDuringAnExportStopsItBeforeTheProgramQuits)
{
    TestSupport::inOwnProcess ([this]
    {
        open();
        auto* m = main();
        ASSERT_NE (m, nullptr);
        std::vector<DX::Voice> voices;
        // Ten banks' worth of voices, so that the export is still busy when the window is closed
        // after the first bank.
        for (int i = 0; i < 300; ++i)
            voices.push_back (voice ("V " + juce::String (i), i));
        juce::Array<juce::File> list;
        list.add (TestSupport::writeVoices (files / "bank.syx", voices));
        m->load (list);
        m->setOutputFolder (out.folder);
        m->levelToggle.setToggleState (false, juce::dontSendNotification);
        m->bankSizeBox.setSelectedId (1, juce::sendNotificationSync); // banks of 32

        m->exportBanksButton.triggerClick();
        ASSERT_TRUE (ExportTestKit::pumpUntil ([m] { return m->exportRunning(); }));
        ExportTestKit::pumpUntil ([this] { return (out / "DX Selection 01.orbbank").existsAsFile(); }, 60000);

        auto* messages = juce::MessageManager::getInstance();
        // The same call that a click on the window's close button leads to.
        app->getWindow()->userTriedToCloseWindow();
        // Checked before the message loop runs again, so it shows what the close call itself did:
        // it asked for the stop but didn't quit yet.
        EXPECT_FALSE (messages->hasStopMessageBeenSent()) << "the export is stopped and waited for first";

        // The stop message is the sign that the program has quit. By then the export must have
        // ended and logged its last line.
        ASSERT_TRUE (ExportTestKit::pumpUntil ([messages] { return messages->hasStopMessageBeenSent(); }, 30000));
        EXPECT_FALSE (m->exportRunning());
        const auto log = juce::StringArray::fromLines (m->logView.getText());
        EXPECT_EQ (log[log.size() - 1], "Stopped.");
        for (const auto& name : ExportTestKit::namesIn (out.folder))
            EXPECT_FALSE (name.startsWith (".")) << "a temporary file was left: " << name;
        // Closed inside the process that opened it, since the fixture in the parent process never
        // had an application.
        close();
    });
}
} // namespace
