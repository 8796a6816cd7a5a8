#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Orb::UI
{

// Asynchronous boxes centred on owner and drawn with its look-and-feel (a box
// made by the framework alone takes the default look).

// A warning with one OK button.
void showWarning (juce::Component& owner, const juce::String& title, const juce::String& message);

// A question with two buttons; then runs when the first one is chosen and owner
// still exists.
void askThen (juce::Component& owner, const juce::String& title, const juce::String& message,
              const juce::String& yes, const juce::String& no, std::function<void()> then);

// A menu shown with owner's look-and-feel (a menu takes the framework's look
// unless given one); chosen runs with the result when owner still exists.
void showMenuThen (juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> chosen);

// Gives the framework's look back to every desktop window that borrowed look,
// before look goes.
void releaseLook (juce::LookAndFeel& look);

} // namespace Orb::UI
