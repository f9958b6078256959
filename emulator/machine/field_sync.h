// The 6847's field sync (FS), which the Atom wires to bit 7 of the 8255's
// port C (B002), as a function of the processor's cycle count.  Left out:
// the horizontal sync and the row preset, which the Atom does not read.
//
// The 6847 runs from its own 3.579545 MHz crystal, beside the processor's
// 1 MHz: a line is 228 of its clocks and a field 262 lines (Motorola MC6847
// data sheet, NTSC timing), so a field lasts 262 x 228 / 3.579545 MHz =
// 16688.15 processor cycles (59.92 fields a second).  FS falls at the end of
// the 192 active lines and stays low for the 32 lines of the bottom border
// and the vertical retrace (2038.2 cycles); then the next field begins with
// the vertical blanking lines and the top border.  Cycle 0 is the start of
// a field.
#pragma once
#include <cstdint>

constexpr uint64_t VDG_CLOCK_HZ = 3579545;
constexpr uint64_t CPU_CLOCK_HZ = 1000000;
constexpr uint64_t VDG_LINE_CLOCKS = 228;
constexpr uint64_t VDG_FIELD_LINES = 262;
constexpr uint64_t VDG_FS_LOW_LINES = 32;
constexpr uint64_t VDG_FIELD_CLOCKS = VDG_LINE_CLOCKS * VDG_FIELD_LINES;                          // 59736
constexpr uint64_t VDG_FS_FALL_CLOCK = VDG_LINE_CLOCKS * (VDG_FIELD_LINES - VDG_FS_LOW_LINES);   // line 230

// FS in processor cycle `cycle`: true while high (the picture is drawn).
bool field_sync_high(uint64_t cycle);
// The first cycle after `cycle` in which FS has just fallen.
uint64_t field_sync_next_fall(uint64_t cycle);
