// The Atom's 6522 VIA at B800-B80F: ports A and B with their data
// direction registers, the control lines CA1/CA2/CB1/CB2, timers T1 and T2,
// the shift register, IFR/IER and the IRQ output.  Left out: the exact
// half-cycle phase of the control-line handshakes (they act on the access
// cycle), and the shift register's clock pin CB1 as an output level.  Facts
// from the Rockwell R6522 and WDC W65C22 data sheets (register map, timer
// and interrupt-flag tables, the T1/T2 timing diagrams).
//
// The chip keeps no clock of its own: every call passes the cycle count of
// the bus cycle it happens in, and the timers are brought forward to that
// cycle arithmetically, so a VIA that nobody touches costs nothing.
#pragma once
#include <cstdint>

enum : uint8_t {
    VIA_ORB = 0x0, VIA_ORA = 0x1, VIA_DDRB = 0x2, VIA_DDRA = 0x3,
    VIA_T1CL = 0x4, VIA_T1CH = 0x5, VIA_T1LL = 0x6, VIA_T1LH = 0x7,
    VIA_T2CL = 0x8, VIA_T2CH = 0x9, VIA_SR = 0xA, VIA_ACR = 0xB,
    VIA_PCR = 0xC, VIA_IFR = 0xD, VIA_IER = 0xE, VIA_ORA_NH = 0xF,
};

// Interrupt flag (and enable) bits.
enum : uint8_t {
    VIA_INT_CA2 = 0x01, VIA_INT_CA1 = 0x02, VIA_INT_SR = 0x04, VIA_INT_CB2 = 0x08,
    VIA_INT_CB1 = 0x10, VIA_INT_T2 = 0x20, VIA_INT_T1 = 0x40, VIA_INT_ANY = 0x80,
};

constexpr uint64_t VIA_NEVER = ~uint64_t(0);

// The whole chip state as one plain record (saved and restored as is).
struct Via6522 {
    uint64_t at;                 // the cycle the state below is valid for
    uint8_t ora, orb, ddra, ddrb;
    uint8_t ira_latch, irb_latch;    // inputs latched on CA1/CB1 (ACR bits 0/1)
    uint8_t acr, pcr, ifr, ier;
    // Pins driven from outside the chip; 1 where nothing pulls them low.
    uint8_t pa_in, pb_in;
    bool ca1_in, ca2_in, cb1_in, cb2_in;
    bool ca2_out, cb2_out;       // output levels where PCR makes them outputs
    uint32_t ca2_falls;          // high-to-low edges of CA2 as an output (the printer strobe)

    // T1 reloads from its latches one cycle after it passes zero, in both
    // modes; one-shot mode only stops it from interrupting again.
    uint16_t t1_counter, t1_latch;
    bool t1_reload;              // the next cycle loads the latch instead of counting
    bool t1_armed;               // one-shot: the next time-out sets the flag
    bool pb7;                    // T1's output on PB7 (shown while ACR bit 7 is set)
    uint16_t t2_counter;
    uint8_t t2_latch_low;
    bool t2_reload;
    bool t2_armed;

    uint8_t sr;
    uint8_t sr_shifts;           // bits shifted since the start (8 = done)
    bool sr_running;
    uint64_t sr_next;            // cycle of the next shift while it runs on T2 or the clock
};
extern Via6522 via;

// Power-on / RESET: every register 0 (the timers and latches are left
// counting, as on the chip), pins high.
void via_reset(uint64_t now);
// Register 0-F (address AND F) read or written in bus cycle `now`.  Reads
// have side effects (flags cleared, handshakes), so the monitor peeks.
uint8_t via_read(uint8_t reg, uint64_t now);
uint8_t via_peek(uint8_t reg, uint64_t now);
void via_write(uint8_t reg, uint8_t value, uint64_t now);
// Bring the timers and the shift register forward to cycle `now`.
void via_advance(uint64_t now);
// The IRQ output (active) at cycle `now`.
bool via_irq(uint64_t now);
// The first cycle after the state's own at which a timer or the shift
// register sets an interrupt flag that IER lets through; VIA_NEVER if none
// is due.  The machine sleeps on this rather than polling the chip.
uint64_t via_next_interrupt();
// Inputs from outside: port pins and the control lines, changing at `now`.
// A falling PB6 counts T2 down in pulse-counting mode.
void via_set_port_a(uint8_t pins, uint64_t now);
void via_set_port_b(uint8_t pins, uint64_t now);
void via_set_ca1(bool level, uint64_t now);
void via_set_cb1(bool level, uint64_t now);
