/*
 * Starts the program: the JUCE macro supplies the platform's entry point, which creates and runs a
 * VoicewellApp.
 */
#include "app/VoicewellApp.h"

START_JUCE_APPLICATION (VoicewellApp)
