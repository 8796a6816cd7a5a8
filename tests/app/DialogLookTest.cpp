// The alert and progress windows as the program's look draws them.
#include "LiveSupport.h"
#include "synth/ui/Look.h"
#include "synth/ui/Theme.h"
#include "ui/Pixels.h"

#include <gtest/gtest.h>

namespace
{
namespace Theme = Orb::UI::Theme;

// Makes the program's look the default for each test, so that windows made through the default
// look are drawn with it too.
class DialogLook : public ::testing::Test
{
protected:
    Orb::UI::Look look;

    void SetUp() override
    {
        TestSupport::ignoreXErrorsAsTheProgramDoes();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    // The default is cleared here because look is destroyed with the fixture right after, and JUCE
    // would be left pointing to it.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // At scale 1 a pixel of the picture has the same coordinates as in the component.
    static juce::Image picture (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }
};

TEST_F (DialogLook, TheReplaceBoxHasItsQuestionIconWholeInsideItsEdge)
{
    std::unique_ptr<juce::AlertWindow> box (look.createAlertWindow (
        "Replace what's there?", "DX Selection.orbbank is already in DX7 Imports.\n\nReplace it, or cancel.",
        "Replace", "Cancel", {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
    const auto image = picture (*box);
    // The icon is the accent colour at 85 percent over the panel, so the blended colour is what to
    // look for.
    const auto icon = Theme::panelHi.overlaidWith (Theme::accent.withAlpha (0.85f));

    // Every pixel of the icon's colour lies in the icon's column, clear of the box's edge.
    juce::Rectangle<int> found;
    // Grows a rectangle around the matching pixels. The first match replaces the empty rectangle,
    // since a union with that one would stretch the result to the corner at 0, 0.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (TestSupport::near (image.getPixelAt (x, y), icon, 4))
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                        : found.getUnion ({ x, y, 1, 1 });
    EXPECT_EQ (found.getWidth(), found.getHeight()) << found.toString(); // a whole circle
    EXPECT_GE (found.getWidth(), 40) << found.toString();
    EXPECT_GT (found.getX(), 8);
    EXPECT_GT (found.getY(), 8);
    EXPECT_LT (found.getRight(), 80);

    EXPECT_COLOUR_NEAR (image.getPixelAt (4, image.getHeight() / 2), Theme::panelHi, 2);
    EXPECT_COLOUR_NEAR (image.getPixelAt (image.getWidth() / 2, 0), Theme::edgeHi, 30);
}

TEST_F (DialogLook, TheProgressWindowShowsItsBarInTheTheme)
{
    // As the export's progress window is made: the default look's alert with a progress bar.
    double progress = 0.5;
    std::unique_ptr<juce::AlertWindow> window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        "Exporting Orbalin_X banks", {}, "Cancel", {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
    // The bar keeps a reference to progress, which therefore is declared before the window and
    // outlives it.
    window->addProgressBarComponent (progress);
    window->setMessage ("BRASS   1");

    juce::ProgressBar* bar = nullptr;
    for (auto* c : window->getChildren())
        if (auto* b = dynamic_cast<juce::ProgressBar*> (c))
            bar = b;
    ASSERT_NE (bar, nullptr);
    const auto r = bar->getBounds();
    const auto image = picture (*window);

    // At 0.5 the left half is filled: in a bar 320 wide the fill ends at 160, so 40 lies in it and
    // 280 on the empty track.
    EXPECT_COLOUR_NEAR (image.getPixelAt (r.getX() + r.getWidth() / 8, r.getCentreY()), Theme::accent, 2);
    EXPECT_COLOUR_NEAR (image.getPixelAt (r.getX() + r.getWidth() * 7 / 8, r.getCentreY()), Theme::track, 2);
    EXPECT_COLOUR_NEAR (image.getPixelAt (r.getX() + 4, r.getY() - 6), Theme::panelHi, 2);
}
} // namespace
