// The SDL2 window: shows the PC screen, turns key presses and releases into
// set-1 scan codes, plays the speaker tone.  The emulator's own logic runs on
// a second thread (emulator_session); events and display stay on this one.
// These files (window.cpp, sdl_keys.cpp, sdl_audio.cpp) are the window
// module, loaded by window_loader.cpp only when a window opens, so that a
// headless run never loads SDL and the libraries it brings.
#pragma once
#include <cstdint>

// Returns the emulator session's exit status.  A scale of 0 or less takes
// the largest whole factor of 640x480 that fits the display.
int run_window(int argc, char** argv, int scale, bool full_screen);
// The module's entry, looked up by name (WINDOW_ENTRY) after loading.
extern "C" int vandor_window_main(int argc, char** argv, int scale, bool full_screen);
#define WINDOW_ENTRY "vandor_window_main"

// The main program's side: load the window module that lies beside the
// program (PROGRAM_NAME-window.so) and run the window; a module that
// cannot be loaded ends the run with a message and status 1.
int window_run(int argc, char** argv, int scale, bool full_screen);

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
