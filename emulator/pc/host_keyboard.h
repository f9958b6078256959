// The PC keyboard as the emulator sees it.  The host (SDL window or script)
// delivers every key press and release as set-1 scan codes with
// host_key_event.  While a handler is installed (the machine's
// keyboard_interrupt) they go to it; otherwise the BIOS turns presses into
// (scan code, character) pairs in its key queue, US layout.
#pragma once
#include <cstdint>

// Where keys come from.  Memory: tests queue them beforehand, and waiting on
// an empty queue is a fault.  Script: waiting lets the headless script run
// on.  Window: the SDL thread delivers them while the emulator thread waits.
enum HostKind : uint8_t { HOST_MEMORY, HOST_SCRIPT, HOST_WINDOW };
extern HostKind host_kind;              // set once, before the session starts

// The interrupt-9 handler a program installs in place of the BIOS's: one
// scan code byte per call, as the keyboard controller delivers it.
using KeyboardHandler = void (*)(uint8_t scan_code);
// Install `handler` as the interrupt-9 handler / put the BIOS's back.  The
// machine's install_keyboard_handler() (machine/keyboard.h) installs its
// keyboard_interrupt.
void install_keyboard_handler(KeyboardHandler handler);
void restore_keyboard_handler();
bool keyboard_handler_installed();
// The Atom stopped for a menu, the monitor or a dialog (the BIOS has the
// keyboard) after its run began.
bool host_run_paused();

// From the host: one scan code byte (E0 prefix for extended keys, code+80 on release).
void host_key_event(uint8_t scan_code);

// BIOS INT 16h.  Wait for a key: high byte scan code, low byte character
// (0 for extended keys).  In headless mode an empty queue lets the script run
// until a key arrives (or the script ends, which quits).
uint16_t bios_wait_key();
bool bios_key_available();

// Give the host a chance to deliver input while the emulator polls outside
// instruction execution (release waits, the trace pause, step waits).
void host_poll_keyboard();

// The user closed the window: end the run as the File I/O menu's Q does
// (the run stops, disk images, printer and debug output are closed).
void host_request_quit();
bool host_quit_requested();

// Ctrl-F12 in the window (save state) and Ctrl-Shift-F12 (load it): asked for on the
// window's thread, carried out by the run loop between instructions.
enum HostStateKey : uint8_t { HOST_STATE_NONE, HOST_STATE_SAVE, HOST_STATE_LOAD };
void host_state_key_request(HostStateKey key);
HostStateKey host_state_key_take();

// Back to the power-on state: empty queue, handler out, no quit (tests).
void host_keyboard_reset();
