#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialiser for the whole run, so that every test may use the
// message manager, timers and value trees.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
