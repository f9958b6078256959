// The SDL2 window: shows the PC screen, turns key presses and releases into
// set-1 scan codes, plays the speaker tone.  The emulator's own logic runs on
// a second thread (emulator_session); events and display stay on this one.
#pragma once

// Returns the emulator session's exit status.
int run_window(int argc, char** argv, int scale, bool full_screen);
