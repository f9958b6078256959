// The SDL2 window: shows the PC screen, turns key presses and releases into
// set-1 scan codes, plays the speaker tone.  The emulator's own logic runs on
// a second thread (emulator_session); events and display stay on this one.
#pragma once
#include <cstdint>

// Returns the emulator session's exit status.  A scale of 0 or less takes
// the largest whole factor of 640x480 that fits the display.
int run_window(int argc, char** argv, int scale, bool full_screen);

// The pieces run_window is built from.
// Set-1 make code of the key at an SDL scancode (a physical position on a
// US PC keyboard): bit 8 set for keys sent after an E0 prefix, 0 for keys
// the PC keyboard does not send this way (F11 is the window's own key).
uint16_t pc_scan_code(int sdl_scancode);
constexpr uint16_t PC_SCAN_EXTENDED = 0x100;
// The speaker and the BIOS bell through SDL audio; false (and silence) when
// the host has no sound device.
bool sdl_audio_open();
void sdl_audio_close();
