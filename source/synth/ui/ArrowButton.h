#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Orb::UI
{

// A text button whose text is one triangle character, drawn as a path: common
// fonts lack these glyphs and the framework has no glyph fallback.
class ArrowButton : public juce::TextButton
{
public:
    enum class Direction { left, right, down };

    explicit ArrowButton (Direction direction);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    const Direction direction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowButton)
};

} // namespace Orb::UI
