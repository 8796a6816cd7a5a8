#pragma once

#include "Banks.h"
#include "app/MainComponent.h"

#include <gtest/gtest.h>

namespace TestSupport
{
inline juce::StringArray lines (std::initializer_list<juce::String> list)
{
    juce::StringArray result;
    for (const auto& s : list)
        result.add (s);
    return result;
}

/** A librarian in snapshot mode (no window, no audio) with a folder for its files. */
class Librarian : public ::testing::Test
{
protected:
    Main main { false };
    TempFolder files;

    juce::File bank (const juce::String& name, const std::vector<DX::Voice>& voices)
    {
        return writeVoices (files / name, voices);
    }

    /** Loads each file as a drop would. */
    void load (std::initializer_list<juce::File> list)
    {
        juce::Array<juce::File> array;
        for (const auto& f : list)
            array.add (f);
        main.load (array);
    }

    juce::StringArray logLines() const { return juce::StringArray::fromLines (main.logView.getText()); }

    /** The log without the introduction. */
    juce::StringArray newLogLines() const
    {
        auto lines = logLines();
        lines.remove (0);
        return lines;
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> result;
        for (const auto& e : main.entries)
            result.push_back (e.voice.name);
        return result;
    }

    std::vector<int> serials() const
    {
        std::vector<int> result;
        for (const auto& e : main.entries)
            result.push_back (e.serial);
        return result;
    }

    std::vector<int> shownSerials() const
    {
        std::vector<int> result;
        for (auto i : main.view)
            result.push_back (main.entries[(size_t) i].serial);
        return result;
    }

    int highlightedSerial() const
    {
        const int i = main.highlightedEntry();
        return i < 0 ? -1 : main.entries[(size_t) i].serial;
    }

    /** Types into the search field (the field reports changes asynchronously, so the change is
        handed on here at once). */
    void search (const juce::String& text)
    {
        main.searchField.setText (text, false);
        main.searchField.onTextChange();
    }
};
} // namespace TestSupport
