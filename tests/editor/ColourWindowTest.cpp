// The output page's colour selector, shown for real in its call-out.
#include "InspectorTestKit.h"

#include "app/LiveSupport.h"

#include <juce_gui_extra/juce_gui_extra.h>

using namespace EditorTestKit;
using namespace InspectorTestKit;
namespace UI = Orb::UI;
using Kind = UI::Selection::Kind;

namespace
{
// Puts the editor on the desktop with output 1 selected, since the call-out hides itself while no
// window of the program has the focus.
class ColourWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves both pointers null. GoogleTest still runs TearDown, which copes with
        // that.
        if (! haveDisplay())
            GTEST_SKIP() << "needs a display (tools/test provides one)";
        TestSupport::ignoreXErrorsAsTheProgramDoes();
        windowManager = std::make_unique<WindowManager>();
        open = std::make_unique<OpenEditor>();
        open->showOnDesktop();
        open->state().select ({ Kind::Output, 1 });
    }

    void TearDown() override
    {
        open = nullptr;
        // The call-out closes through the message loop, so messages are pumped while the window
        // manager still runs.
        pumpUntil ([] { return findWindow<juce::CallOutBox>() == nullptr; }, 2000);
        windowManager = nullptr;
    }

    juce::ColourSelector* openSelector()
    {
        // triggerClick posts the click instead of making it at once, so the box appears during the
        // pump below. The selector returned belongs to that box; null means no box came within two
        // seconds.
        button (open->root().details, "Colour")->triggerClick();
        pumpUntil ([] { return findWindow<juce::CallOutBox>() != nullptr; }, 2000);
        auto* box = findWindow<juce::CallOutBox>();
        return box != nullptr ? all<juce::ColourSelector> (*box).front() : nullptr;
    }

    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<OpenEditor> open;
};

TEST_F (ColourWindow, PickingAColourRecoloursThePageWhileTheSelectorStaysOpen)
{
    auto* selector = openSelector();
    ASSERT_NE (selector, nullptr);
    auto* box = findWindow<juce::CallOutBox>();
    EXPECT_TRUE (drawnWithTheEditorsLook (*box));
    keepPictures ({ { "colour_call_out", box->createComponentSnapshot (box->getLocalBounds()) } });
    EXPECT_EQ (selector->getCurrentColour(), open->processor.layout.colour[1]);
    ShownPage page (open->root().details.page());

    // The picked colour is half transparent (alpha 0x80), yet the layout must hold it opaque:
    // 0x80ff2040 becomes 0xffff2040.
    selector->setCurrentColour (juce::Colour (0x80ff2040), juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return open->processor.layout.colour[1] == juce::Colour (0xffff2040); }, 2000));
    pumpMessages (30);
    // Recolouring must keep the same page component. A rebuilt page would have another address,
    // and the checks below would look at the wrong one.
    ASSERT_EQ (open->root().details.page(), page.getComponent());
    EXPECT_EQ (page->dot, juce::Colour (0xffff2040));
    EXPECT_EQ (UI::Look::accentOf (*knob (*page, "Level")), juce::Colour (0xffff2040));
}

TEST_F (ColourWindow, ClosingTheEditorClosesTheSelector)
{
    auto* selector = openSelector();
    ASSERT_NE (selector, nullptr);
    const auto colour = open->processor.layout.colour[1];

    // The processor outlives its editor, as in a host.
    OrbalinProcessor& processor = open->processor;
    // Resets the editor alone, so the reference to the processor stays good for the last check:
    // closing must not change the colour.
    open->editor = nullptr;
    EXPECT_TRUE (pumpUntil ([] { return findWindow<juce::CallOutBox>() == nullptr; }, 2000));
    EXPECT_EQ (processor.layout.colour[1], colour);
}
} // namespace
