// How a session ends from deep inside: the run loop's host checks and the
// key waits call these when the user or the script leaves.
#pragma once

// Close the printer output, the debug file and the disk images (once).
void emulator_shutdown();
// Leave the program at once with `status` after emulator_shutdown; used
// where no caller can be returned to (fatal start-up errors, a quit while
// the emulator waits for a key).
[[noreturn]] void end_program(int status);
