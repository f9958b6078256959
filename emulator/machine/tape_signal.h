// The Atom's cassette interface in the atom model, as the kernel's own tape
// routines use it through port C of the 8255: bit 5 in is the tape played,
// bit 4 in the 2400 Hz clock, bit 1 out gates that clock onto the tape and
// bit 0 out is the tape's level while it does not.  The played tape and the
// recording are the cassette's (cassette.h); this turns them into the
// signal and back, timed by the processor's cycle count.
#pragma once
#include <cstdint>

// The recorder plays in real time.  The Atom has no motor control, so the
// deck starts by itself when the processor runs the kernel's tape input
// routines (FB8E-FC2A, FCBD-FCD7) and stops 0.5 s after it last ran them;
// tape_signal_play() presses PLAY or STOP by hand, for a program that reads
// the tape with its own code, and PLAY so pressed holds until STOP.
constexpr uint64_t TAPE_SIGNAL_STOP_CYCLES = 500000;

// Port C bits 4 and 5 at CYCLE.
uint8_t tape_signal_input(uint64_t cycle);
// Port C's outputs (bits 0 and 1 count) written at CYCLE.
void tape_signal_output(uint8_t outputs, uint64_t cycle);
// The processor reads ADDRESS in the kernel's tape pages (FB, FC) at CYCLE.
void tape_signal_heard(uint16_t address, uint64_t cycle);
void tape_signal_play(bool on, uint64_t cycle);
bool tape_signal_moving(uint64_t cycle);
// The tape was put in, wound or taken out: the deck stops, and plays on
// from the start of the byte at the cassette's counter.
void tape_signal_wound();
// A new record file: a byte half decoded is dropped.
void tape_signal_record_start();
// The recording's end of a block: silence after the last byte writes the
// record file (devices' turn, machine_clock.h).
void tape_signal_catch_up(uint64_t now);
