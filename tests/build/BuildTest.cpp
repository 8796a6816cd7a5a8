/*
 * Checks that the JUCE settings of the linked library arrive here as macros, and that JUCE's data,
 * DSP and audio code links, by running a small piece of each.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_utils/juce_audio_utils.h>

// The product library carries JUCE's headers and settings to whoever links it.
TEST (Build, JuceSettingsReachLinkers)
{
    EXPECT_EQ (JUCE_USE_CURL, 0);
    EXPECT_EQ (JUCE_WEB_BROWSER, 0);
    EXPECT_EQ (JUCE_JACK, 1);
    EXPECT_EQ (JUCE_DISPLAY_SPLASH_SCREEN, 0);
}

TEST (Build, JuceModulesLink)
{
    juce::ValueTree tree ("Probe");
    tree.setProperty ("x", 1, nullptr);
    EXPECT_EQ ((int) tree["x"], 1);

    // The argument is an order: 2^4 = 16 points.
    juce::dsp::FFT fft (4);
    EXPECT_EQ (fft.getSize(), 16);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
