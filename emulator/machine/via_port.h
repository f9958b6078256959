// The 6522 VIA at B800-B80F as the atom model wires it: the chip
// (via6522.h) timed by the processor's cycles, its IRQ output in
// irq_lines (IRQ_VIA), the printer on port A.
#pragma once
#include <cstdint>

// address is B800-B80F.
uint8_t via_port_read(uint16_t address);
void via_port_write(uint16_t address, uint8_t value);
// What a read would return, without its side effects (the debugger's view).
uint8_t via_port_peek(uint16_t address);
// Power-on: the whole chip cleared, timers included.
void via_port_reset();
// The Atom's BREAK pulls the chip's RESET: registers cleared, the timers
// go on counting.
void via_port_break();
// The devices' turn: the IRQ line as the timers have it by `now`, and the
// device deadline lowered to the chip's next flag.
void via_port_catch_up(uint64_t now);
