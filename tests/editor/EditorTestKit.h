#pragma once

// What the editor's tests share: a prepared processor with its editor open, the
// message loop, pictures checked at design-space coordinates, and mouse, key and
// drag-and-drop input built in code.

#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "support/WindowManager.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/Look.h"
#include "synth/ui/OrbalinEditor.h"
#include "ui/Pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace EditorTestKit
{
using TestSupport::pumpMessages;
using TestSupport::pumpUntil;

inline bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

//==============================================================================
/** A processor prepared as a host prepares it, and its editor made the way a host makes
    one. The editor goes before the processor. */
struct OpenEditor
{
    explicit OpenEditor (double sampleRate = 48000.0, int blockSize = 512)
        : block (blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        editor.reset (dynamic_cast<OrbalinEditor*> (processor.createEditorIfNeeded()));
    }

    ~OpenEditor()
    {
        editor = nullptr;
    }

    Orb::UI::Root& root() { return editor->root; }
    Orb::UI::EditorState& state() { return editor->root.state; }

    /** Renders blocks of audio, the notes starting in the first one, so that the engine
        publishes voices, scope and load. */
    void play (std::initializer_list<int> notes, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, block);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (const int note : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            processor.processBlock (buffer, midi);
        }
    }

    /** Shows the editor in a window of its own and waits until it has the focus: menus and
        call-outs hide themselves while no window of the program has it. */
    void showOnDesktop()
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->toFront (true);
        TestSupport::pumpUntil ([this] { auto* peer = editor->getPeer(); return peer != nullptr && peer->isFocused(); }, 3000);
        TestSupport::pumpMessages (100);
    }

    /** The root at scale 1: its pixels are design-space coordinates. */
    juce::Image snapshot()
    {
        return root().createComponentSnapshot (root().getLocalBounds(), true, 1.0f);
    }

    OrbalinProcessor processor;
    std::unique_ptr<OrbalinEditor> editor;
    int block;
};

/** Counts the change gestures a parameter reports, and keeps their order: "+" for each
    begin, "-" for each end. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        order += starting ? "+" : "-";
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
    juce::String order;
};

/** The pixel at a design-space point of an image of the root at the given scale. */
inline juce::Colour pixel (const juce::Image& image, float x, float y, float scale = 1.0f)
{
    return image.getPixelAt ((int) (x * scale), (int) (y * scale));
}

/** The brightest pixel in the area: on the editor's dark panels, that of any text or trace. */
inline juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::black;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (x, y);
    return best;
}

/** The editor as its window shows it, at its current size. */
inline juce::Image windowImage (OrbalinEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** Writes each image as name.png into folder; false when one cannot be written. */
inline bool writePages (const std::vector<std::pair<juce::String, juce::Image>>& pages, const juce::File& folder)
{
    folder.createDirectory();
    juce::PNGImageFormat png;
    for (const auto& [name, image] : pages)
    {
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return false;
    }
    return true;
}

/** Where a test writes its pictures when VOICEWELL_EDITOR_PAGES names a folder. */
inline void keepPictures (const std::vector<std::pair<juce::String, juce::Image>>& pages)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VOICEWELL_EDITOR_PAGES", {});
    if (folder.isNotEmpty())
        EXPECT_TRUE (writePages (pages, juce::File (folder)));
}

//==============================================================================
// Mouse input, delivered straight to the component in its own coordinates.

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods,
                                    int clicks = 1, juce::Point<float> downAt = {}, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, dragged ? downAt : at, now, clicks, dragged);
}

inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (mouseEvent (c, at, down));
    c.mouseUp (mouseEvent (c, at, mods));
}

inline void click (juce::Component& c, juce::ModifierKeys mods = {})
{
    click (c, c.getLocalBounds().getCentre().toFloat(), mods);
}

/** Two clicks, the framework reporting the double-click after the second release. */
inline void doubleClick (juce::Component& c, juce::Point<float> at)
{
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    click (c, at);
    c.mouseDown (mouseEvent (c, at, left, 2));
    c.mouseUp (mouseEvent (c, at, {}, 2));
    c.mouseDoubleClick (mouseEvent (c, at, {}, 2));
}

/** Presses at from, drags to to in steps, and lets go there. */
inline void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, int steps = 8,
                  juce::ModifierKeys mods = {})
{
    const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (mouseEvent (c, from, held));
    for (int i = 1; i <= steps; ++i)
        c.mouseDrag (mouseEvent (c, from + (to - from) * ((float) i / (float) steps), held, 1, from, true));
    c.mouseUp (mouseEvent (c, to, mods, 1, from, true));
}

inline bool press (juce::Component& c, const juce::KeyPress& key)
{
    return c.keyPressed (key);
}

/** Drops a drag description from source onto target at a point of target's, as the
    framework would after a drag; false when the target does not take it. */
inline bool drop (juce::Component& target, const juce::var& description, juce::Component* source, juce::Point<int> at)
{
    auto* t = dynamic_cast<juce::DragAndDropTarget*> (&target);
    if (t == nullptr)
        return false;
    const juce::DragAndDropTarget::SourceDetails details (description, source, at);
    if (! t->isInterestedInDragSource (details))
        return false;
    t->itemDragEnter (details);
    t->itemDragMove (details);
    t->itemDropped (details);
    return true;
}

//==============================================================================
// Menus, read without showing them.

struct MenuEntry
{
    juce::String text;
    int id = 0;
    bool ticked = false, enabled = true, separator = false, header = false;
    std::vector<MenuEntry> sub;
};

inline std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> list;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry e;
        e.text = item.text;
        e.id = item.itemID;
        e.ticked = item.isTicked;
        e.enabled = item.isEnabled;
        e.separator = item.isSeparator;
        e.header = item.isSectionHeader;
        if (item.subMenu != nullptr)
            e.sub = entries (*item.subMenu);
        list.push_back (std::move (e));
    }
    return list;
}

/** The entry with this text, searched through submenus too; null when there is none. */
inline const MenuEntry* find (const std::vector<MenuEntry>& list, const juce::String& text)
{
    for (const auto& e : list)
    {
        if (e.text == text)
            return &e;
        if (auto* inner = find (e.sub, text))
            return inner;
    }
    return nullptr;
}

//==============================================================================
// Windows on the display: menus, boxes and choosers shown for real.

using TestSupport::WindowManager;

/** The showing desktop window of type T whose name is name (any name when empty). */
template <typename T>
T* findWindow (const juce::String& name = {})
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<T*> (desktop.getComponent (i)))
            if ((name.isEmpty() || w->getName() == name) && w->isShowing())
                return w;
    return nullptr;
}

/** The text of a box: the framework keeps it only in the box's description, after its title. */
inline juce::String messageOf (const juce::AlertWindow& box)
{
    return box.getDescription().fromFirstOccurrenceOf (box.getName() + ". ", false, false);
}

/** The open pop-up menu window, the top modal component while a menu shows. */
inline juce::Component* openMenu()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->isOnDesktop() && dynamic_cast<juce::AlertWindow*> (modal) == nullptr
               && modal->getNumChildComponents() > 0 ? modal : nullptr;
}

/** Whether a window the editor opened draws with the editor's look rather than the framework's. */
inline bool drawnWithTheEditorsLook (juce::Component& c)
{
    return dynamic_cast<Orb::UI::Look*> (&c.getLookAndFeel()) != nullptr;
}

/** Picks the item with this text in the open menu window as a user would, through its
    accessibility press action; false when there is no such item. */
inline bool pickMenuItem (juce::Component& menuWindow, const juce::String& text)
{
    for (auto* child : menuWindow.getChildren())
        if (auto* handler = child->getAccessibilityHandler())
            if (handler->getTitle() == text)
                return handler->getActions().invoke (juce::AccessibilityActionType::press);
    return false;
}
} // namespace EditorTestKit
