// What the host layer's keyboard, window and sound need from the layers
// above them: the headless script's turn while the emulator waits for a
// key, the end of the program, the speaker's samples, and the emulator's
// session that the window runs on its own thread.  A plain list of
// functions that the script engine (emulator/script/), the machine's
// speaker and the front end (emulator/frontend/) define; the host layer
// includes nothing of theirs.  Their headers include this one,
// so the compiler checks that both sides agree.
#pragma once
#include <cstdint>
#include <string>

// The emulator waits for or polls the keyboard outside instruction
// execution: the pending wait ends at once and the script goes on to its
// next wait.  script_run_until_key returns once a key is in the BIOS queue.
void script_run_until_key();
void script_poll();

// Close the printer output, the debug file and the disk images, and leave
// the program at once with `status` (emulator/frontend/session.cpp).
[[noreturn]] void end_program(int status);

// The machine's video memory, drawn once a frame in the window: the key
// waits draw what is due (emulator/machine/video.cpp).  The window turns
// drawing at every write off and asks for a frame once a display frame.
void video_flush_if_due();
void video_draw_once_a_frame(bool on);
void video_request_frame();

// The B001 reads so far, on the emulator's thread: typing waits for the
// Atom to look at its keyboard (emulator/machine/keyboard.cpp).
uint32_t keyboard_matrix_read_count();

// What the window's title shows and its F12 changes: the speed (0
// unpaced, N times a 1 MHz Atom; the change takes effect at the run loop's
// next host turn, emulator/cpu/run_budget.cpp), the machine model's name
// (emulator/machine/machine_model.cpp) and the profile applied last
// (emulator/frontend/profiles.cpp).
unsigned emulation_speed();
void request_emulation_speed(unsigned multiple);
const char* machine_model_name();
std::string profile_label();

// The window's sound device plays the machine's speaker
// (emulator/machine/speaker.cpp): on while the device is open; on the audio
// thread, `count` samples at `rate` Hz.
void speaker_live_enable(bool on);
void speaker_live_render(int16_t* samples, int count, int rate);

// Start-up, the run and shut-down; returns the exit status
// (emulator/frontend/startup.cpp).
int emulator_session(int argc, char** argv);
