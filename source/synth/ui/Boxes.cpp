/*
 * Opens message boxes and menus that return at once and report later through a callback. Both box
 * functions go through open, which hands the window over to the modal system. The callbacks that
 * touch an owner hold it by a safe pointer, as it may be deleted while the box or menu is up.
 */
#include "synth/ui/Boxes.h"

namespace Orb::UI
{

namespace
{
    // With a single button, buttons[1] is out of range and yields an empty string; buttons.size()
    // tells the look how many buttons to make.
    void open (juce::Component& owner, const juce::String& title, const juce::String& message,
               juce::MessageBoxIconType icon, const juce::StringArray& buttons, std::function<void (int)> done)
    {
        auto& look = owner.getLookAndFeel();
        std::unique_ptr<juce::AlertWindow> box (look.createAlertWindow (title, message, buttons[0], buttons[1], {},
                                                                        icon, buttons.size(), &owner));
        box->setLookAndFeel (&look);
        // The last argument makes the modal system delete the box when it is dismissed, so the
        // unique_ptr must give it up right after.
        box->enterModalState (true, juce::ModalCallbackFunction::create (std::move (done)), true);
        box.release();
    }
}

void showWarning (juce::Component& owner, const juce::String& title, const juce::String& message)
{
    open (owner, title, message, juce::MessageBoxIconType::WarningIcon, { "OK" }, [] (int) {});
}

void askThen (juce::Component& owner, const juce::String& title, const juce::String& message,
              const juce::String& yes, const juce::String& no, std::function<void()> then)
{
    juce::Component::SafePointer<juce::Component> safe (&owner);

    // Two buttons give 1 for the first and 0 for the second or Escape.
    open (owner, title, message, juce::MessageBoxIconType::QuestionIcon, { yes, no },
          [safe, then = std::move (then)] (int result)
          {
              if (result == 1 && safe != nullptr)
                  then();
          });
}

void showMenuThen (juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> chosen)
{
    juce::Component::SafePointer<juce::Component> safe (&owner);
    menu.setLookAndFeel (&owner.getLookAndFeel());
    // A menu dismissed without a choice gives 0, and chosen gets that too, so it must accept 0.
    menu.showMenuAsync (options, [safe, chosen = std::move (chosen)] (int result)
                        {
                            if (safe != nullptr)
                                chosen (result);
                        });
}

void releaseLook (juce::LookAndFeel& look)
{
    auto& desktop = juce::Desktop::getInstance();

    // A window without a look of its own may report the default one, so the addresses are
    // compared.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && &c->getLookAndFeel() == &look)
            c->setLookAndFeel (nullptr);
}

} // namespace Orb::UI
