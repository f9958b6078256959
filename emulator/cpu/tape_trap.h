// The fast tape option: the kernel's tape routines done at once on the
// cassette's bytes, without the signal.  Called by the run loop when
// cassette_rom_fetch raised IRQ_TAPE.
#pragma once

void tape_trap_attend();
