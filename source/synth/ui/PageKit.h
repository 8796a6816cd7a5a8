#pragma once

#include "synth/ui/Tabs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class OrbalinProcessor;

namespace Orb::UI
{

struct EditorState;

class Choice;

// The width a choice's box needs to show its longest item whole.
int widthForItems (const Choice& choice);

// A component that owns its child controls and draws section headings.
class Holder : public juce::Component
{
public:
    Holder() = default;
    ~Holder() override;

    // Builds a T, adds it as a visible child and keeps it until the holder goes.
    template <typename T, typename... Args>
    T& make (Args&&... args)
    {
        auto owned = std::make_unique<T> (std::forward<Args> (args)...);
        auto& c = *owned;
        addAndMakeVisible (c);
        children.push_back (std::move (owned));
        return c;
    }

    void addHeading (juce::Rectangle<int> r, const juce::String& text);

    // A descriptive label: muted text of the size given, justified as given.
    juce::Label& makeNote (const juce::String& text, juce::Rectangle<int> r, float size,
                           juce::Justification justification);

    // Destroys every control and heading, the last made first.
    void clear();

    void paint (juce::Graphics&) override;

private:
    std::vector<std::unique_ptr<juce::Component>> children;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> headings;

    JUCE_DECLARE_NON_COPYABLE (Holder)
};

// An inspector page: a title and subtitle, an optional accent dot, then its controls.
class Page : public Holder
{
public:
    explicit Page (EditorState& state);
    ~Page() override;

    // Takes output path's colour as the "accent" every control under the page draws with,
    // and as the accent dot when withDot is set.
    void wear (int path, bool withDot);
    // Takes the worn path's colour again after the layout's colours changed.
    void restyle();

    // Runs action on the message thread after the current callback, unless the page has
    // gone by then: for buttons whose action destroys their own page.
    void later (std::function<void()> action);

    void paint (juce::Graphics&) override;

    EditorState& state;
    OrbalinProcessor& processor;
    juce::String title, subtitle;
    juce::Colour dot;
    int wornPath = -1;
    bool wornDot = false;
    // The right end of the title and subtitle, left of any control in the header.
    int textRight = 416;

private:
    JUCE_DECLARE_NON_COPYABLE (Page)
};

// A page whose lower part shows one of several tabs, remembering the last one shown.
class TabbedPage : public Page
{
public:
    TabbedPage (EditorState& state, const juce::StringArray& tabLabels, int& rememberedTab, int tabsTop);
    ~TabbedPage() override;

    // Stores tab as the remembered one and shows it.
    void choose (int tab);
    void show (int tab);
    int shownTab() const { return tabs.selected; }

    void resized() override;

protected:
    virtual void fill (Holder& content, int tab) = 0;

private:
    Tabs tabs;
    int& rememberedTab;
    int tabsTop;
    std::unique_ptr<Holder> content;

    JUCE_DECLARE_NON_COPYABLE (TabbedPage)
};

} // namespace Orb::UI
