// The Atom as a whole: the interrupt requests its devices raise, and the
// one reset that brings every device back to its program-start state.
#pragma once
#include <cstdint>

// One bit per source of an interrupt request; a device sets its bit while
// its line is active and clears it when the line goes inactive.  The run
// loop tests the whole word once before each instruction and looks at the
// bits only when one is set.
//   IRQ_DISK: the 8271's data request, which the Atom wires to the
//   processor's NMI (taken as described in the run loop).
//   IRQ_VIA: the 6522's IRQ output (atom model, via_port.cpp).
//   IRQ_ATOMMC: the SD-card interface's request at its start (atommc.cpp).
//   IRQ_TAPE: no interrupt; the fast tape option's trap found the first
//   instruction of a kernel tape routine fetched (cassette.cpp).
//   IRQ_DEBUGGER: no interrupt; set while the debugger wants to see every
//   instruction (monitor/debugger.cpp), so the loop's one test brings it
//   there and costs nothing more while it is clear.
// Every other bit is the processor's IRQ line: taken while I is clear.
constexpr uint8_t IRQ_DISK = 0x01;
constexpr uint8_t IRQ_VIA = 0x02;
constexpr uint8_t IRQ_ATOMMC = 0x04;
constexpr uint8_t IRQ_TAPE = 0x40;
constexpr uint8_t IRQ_DEBUGGER = 0x80;
constexpr uint8_t IRQ_MASKABLE = static_cast<uint8_t>(~(IRQ_DISK | IRQ_TAPE | IRQ_DEBUGGER));
extern uint8_t irq_lines;

// Every device and the memory back to the program-start state: all memory
// and banks zero, bank 7, mode 0, the 80-column screen, the default key
// map, no key, the disk controller idle with its images kept, no request,
// the page table rebuilt, no SD-card interface.  Settings, run flags and the host are not the
// machine's (settings_reset, run_control_reset, host_keyboard_reset).
void reset_machine();
