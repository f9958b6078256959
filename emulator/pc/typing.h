// Keys for the Atom one at a time, at a pace its keyboard routine takes:
// the window's keys while they overlap (typing mode), pasted text and
// --type files.  The Atom's ROM takes a new key only after every key is up,
// so a press that comes while another key is down waits for that key's
// release and a short gap.  Shift, Ctrl and Alt go with each key as they
// were when it was pressed.  Script press/release lines do not come here.
#pragma once
#include <cstddef>
#include <cstdint>

// Typing serialises overlapping keys (the default); direct hands every key
// to the matrix at once (games that read two keys).
enum KeyboardMode : uint8_t { KEYS_TYPING, KEYS_DIRECT };
void typing_set_mode(KeyboardMode mode);
KeyboardMode typing_mode();

// From the window: one key going down or up, as a set-1 make code with
// bit 8 for the E0 prefix (the form pc_scan_code gives).  While the Atom
// runs in typing mode it is queued; otherwise it goes on at once.
void typing_key_event(uint16_t code, bool released);

// Text typed as the script's `type` does (US layout, Caps Lock as it is
// during the run): line ends (CR, LF, CR LF) become Return; bytes that are
// no printable ASCII character are skipped.  Returns the characters queued.
size_t typing_queue_text(const char* text, size_t length);
bool typing_busy();   // keys still to go (or one still held)

// The emulator thread's turn: hand on what is due.  `now` counts executed
// instructions; `waiting` is set while the emulator waits outside
// instruction execution (a release wait, the trace pause), when the Atom's
// timing does not apply.
void typing_service(uint64_t now, bool waiting);
// The same while the emulator waits outside instruction execution (a
// release wait, the trace pause): the Atom's timing does not apply.
void typing_poll();
// Instructions until typing_service should run again; 0 when idle (no limit).
uint64_t typing_budget();

// Power-on state (tests): nothing queued, typing mode.
void typing_reset();
