// The 6522 VIA.  Timing convention: an access in bus cycle w that loads a
// timer makes the counter read N in cycle w+1 and N-k in cycle w+1+k; it
// passes zero to FFFF in cycle w+N+2, which sets the flag ("N + 1.5 cycles"
// after the write in the data sheet's diagrams, the IRQ line falling in the
// middle of that cycle).  T1 then shows FFFF for that one cycle and holds
// its latch the next, so a free-running T1 times out every N+2 cycles.
#include "emulator/machine/via6522.h"

Via6522 via;

namespace {

bool t1_free_running() { return via.acr & 0x40; }
bool t2_counts_pulses() { return via.acr & 0x20; }
uint8_t sr_mode() { return (via.acr >> 2) & 7; }

// CA2/CB2 as PCR sets them: bits 3-1 (A) or 7-5 (B); 1 and 3 are the
// "independent" input modes, whose flag port accesses leave alone.
uint8_t ca2_control() { return (via.pcr >> 1) & 7; }
uint8_t cb2_control() { return (via.pcr >> 5) & 7; }
bool independent(uint8_t control) { return control == 1 || control == 3; }
bool ca2_level() { return ca2_control() >= 4 ? via.ca2_out : via.ca2_in; }

void set_ca2_out(bool level) {
    if (ca2_control() >= 4 && via.ca2_out && !level) via.ca2_falls++;
    via.ca2_out = level;
}

void t1_time_out() {
    if (t1_free_running()) {
        via.ifr |= VIA_INT_T1;
        via.pb7 = !via.pb7;
    } else if (via.t1_armed) {
        via.ifr |= VIA_INT_T1;
        via.pb7 = true;
        via.t1_armed = false;
    }
}

void t1_advance(uint64_t ticks) {
    if (ticks == 0) return;
    if (via.t1_reload) {
        via.t1_reload = false;
        via.t1_counter = via.t1_latch;
        ticks--;
    }
    for (;;) {
        uint64_t to_zero = uint64_t(via.t1_counter) + 1;   // the tick that shows FFFF
        if (ticks < to_zero) {
            via.t1_counter = uint16_t(via.t1_counter - ticks);
            return;
        }
        ticks -= to_zero;
        via.t1_counter = 0xFFFF;
        t1_time_out();
        if (ticks == 0) {
            via.t1_reload = true;
            return;
        }
        via.t1_counter = via.t1_latch;
        ticks--;
        // Whole periods at once: a free-running T1 with a small latch left
        // alone for a second would otherwise take a loop per time-out.
        uint64_t period = uint64_t(via.t1_latch) + 2;
        uint64_t periods = ticks / period;
        if (periods > 0) {
            if (t1_free_running()) {
                via.ifr |= VIA_INT_T1;
                if (periods & 1) via.pb7 = !via.pb7;
            }
            ticks -= periods * period;
        }
    }
}

void t2_advance(uint64_t ticks) {
    if (ticks == 0) return;
    if (via.t2_reload) {   // the cycle after the write holds the loaded value
        via.t2_reload = false;
        ticks--;
    }
    if (t2_counts_pulses()) return;
    if (via.t2_armed && ticks >= uint64_t(via.t2_counter) + 1) {
        via.ifr |= VIA_INT_T2;
        via.t2_armed = false;
    }
    via.t2_counter = uint16_t(via.t2_counter - ticks);
}

// Cycles per bit where the chip clocks the shift register itself: a CB1
// half-period of T2's low latch + 2 cycles (modes 1, 4, 5), or the system
// clock halved (modes 2, 6).  0 where CB1 clocks it from outside.
uint64_t sr_bit_cycles() {
    switch (sr_mode()) {
    case 1: case 4: case 5: return 2 * (uint64_t(via.t2_latch_low) + 2);
    case 2: case 6: return 2;
    default: return 0;
    }
}

void sr_shift() {
    uint8_t mode = sr_mode();
    if (mode >= 4) {   // out: bit 7 to CB2, the byte goes round
        via.cb2_out = via.sr & 0x80;
        via.sr = uint8_t(via.sr << 1 | via.sr >> 7);
    } else {
        via.sr = uint8_t(via.sr << 1 | (via.cb2_in ? 1 : 0));
    }
    if (mode == 4) return;   // free-running: no end, no flag
    if (++via.sr_shifts == 8) {
        via.sr_running = false;
        via.ifr |= VIA_INT_SR;
    }
}

void sr_advance(uint64_t now) {
    uint64_t bit = sr_bit_cycles();
    if (!via.sr_running || bit == 0 || via.sr_next > now) return;
    uint64_t shifts = (now - via.sr_next) / bit + 1;
    via.sr_next += shifts * bit;
    // Eight shifts bring a rotating byte back, so a long free run needs at
    // most sixteen (the last bit on CB2 stays right).
    if (shifts > 16) shifts = 8 + shifts % 8;
    for (uint64_t i = 0; i < shifts && via.sr_running; i++) sr_shift();
}

void sr_start(uint64_t now) {
    via.ifr &= uint8_t(~VIA_INT_SR);
    uint8_t mode = sr_mode();
    if (mode == 0) return;
    via.sr_running = true;
    via.sr_shifts = 0;
    via.sr_next = now + sr_bit_cycles();
}

// An active edge of CA1: its flag, the input latch, the end of CA2's
// handshake.
void ca1_edge() {
    via.ifr |= VIA_INT_CA1;
    via.ira_latch = uint8_t((via.ora & via.ddra) | (via.pa_in & ~via.ddra));
    if (ca2_control() == 4) set_ca2_out(true);
}

void cb1_edge(bool rising) {
    via.ifr |= VIA_INT_CB1;
    via.irb_latch = via.pb_in;
    if (cb2_control() == 4) via.cb2_out = true;
    uint8_t mode = sr_mode();
    // External clock: shift in on the rising edge, out on the falling one.
    if (via.sr_running && ((mode == 3 && rising) || (mode == 7 && !rising))) sr_shift();
}

void port_a_access() {
    via.ifr &= uint8_t(~VIA_INT_CA1);
    if (!independent(ca2_control())) via.ifr &= uint8_t(~VIA_INT_CA2);
    if (ca2_control() == 4) set_ca2_out(false);
    if (ca2_control() == 5) {   // one cycle low: the strobe is the edge
        set_ca2_out(false);
        via.ca2_out = true;
    }
}

void port_b_access(bool write) {
    via.ifr &= uint8_t(~VIA_INT_CB1);
    if (!independent(cb2_control())) via.ifr &= uint8_t(~VIA_INT_CB2);
    if (write && cb2_control() == 4) via.cb2_out = false;
}

uint8_t port_a_pins() { return uint8_t((via.ora & via.ddra) | (via.pa_in & ~via.ddra)); }

uint8_t port_b_value() {
    uint8_t inputs = (via.acr & 0x02) ? via.irb_latch : via.pb_in;
    uint8_t value = uint8_t((via.orb & via.ddrb) | (inputs & ~via.ddrb));
    if (via.acr & 0x80) value = uint8_t((value & 0x7F) | (via.pb7 ? 0x80 : 0));
    return value;
}

uint8_t register_value(uint8_t reg) {
    switch (reg & 0x0F) {
    case VIA_ORB: return port_b_value();
    case VIA_ORA:
    case VIA_ORA_NH: return (via.acr & 0x01) ? via.ira_latch : port_a_pins();
    case VIA_DDRB: return via.ddrb;
    case VIA_DDRA: return via.ddra;
    case VIA_T1CL: return uint8_t(via.t1_counter);
    case VIA_T1CH: return uint8_t(via.t1_counter >> 8);
    case VIA_T1LL: return uint8_t(via.t1_latch);
    case VIA_T1LH: return uint8_t(via.t1_latch >> 8);
    case VIA_T2CL: return uint8_t(via.t2_counter);
    case VIA_T2CH: return uint8_t(via.t2_counter >> 8);
    case VIA_SR: return via.sr;
    case VIA_ACR: return via.acr;
    case VIA_PCR: return via.pcr;
    case VIA_IFR: return uint8_t(via.ifr | ((via.ifr & via.ier & 0x7F) ? VIA_INT_ANY : 0));
    default: return uint8_t(via.ier | 0x80);   // VIA_IER
    }
}

}  // namespace

void via_advance(uint64_t now) {
    if (now <= via.at) return;
    uint64_t ticks = now - via.at;
    t1_advance(ticks);
    t2_advance(ticks);
    sr_advance(now);
    via.at = now;
}

void via_reset(uint64_t now) {
    via_advance(now);
    via.ora = via.orb = via.ddra = via.ddrb = 0;
    via.acr = via.pcr = via.ifr = via.ier = 0;
    via.sr = 0;
    via.sr_running = false;
    via.t1_armed = via.t2_armed = false;
    via.pa_in = via.pb_in = 0xFF;
    via.ca1_in = via.ca2_in = via.cb1_in = via.cb2_in = true;
    via.ca2_out = via.cb2_out = true;
    via.pb7 = true;
}

uint8_t via_peek(uint8_t reg, uint64_t now) {
    via_advance(now);
    return register_value(reg);
}

uint8_t via_read(uint8_t reg, uint64_t now) {
    via_advance(now);
    uint8_t value = register_value(reg);
    switch (reg & 0x0F) {
    case VIA_ORB: port_b_access(false); break;
    case VIA_ORA: port_a_access(); break;
    case VIA_T1CL: via.ifr &= uint8_t(~VIA_INT_T1); break;
    case VIA_T2CL: via.ifr &= uint8_t(~VIA_INT_T2); break;
    case VIA_SR:
        if (sr_mode() != 4) sr_start(now);
        else via.ifr &= uint8_t(~VIA_INT_SR);
        break;
    default: break;
    }
    return value;
}

void via_write(uint8_t reg, uint8_t value, uint64_t now) {
    via_advance(now);
    switch (reg & 0x0F) {
    case VIA_ORB:
        via.orb = value;
        port_b_access(true);
        break;
    case VIA_ORA:
        via.ora = value;
        port_a_access();
        break;
    case VIA_ORA_NH: via.ora = value; break;
    case VIA_DDRB: via.ddrb = value; break;
    case VIA_DDRA: via.ddra = value; break;
    case VIA_T1CL:
    case VIA_T1LL: via.t1_latch = uint16_t((via.t1_latch & 0xFF00) | value); break;
    case VIA_T1CH:
        via.t1_latch = uint16_t((via.t1_latch & 0x00FF) | value << 8);
        via.t1_reload = true;
        via.t1_armed = true;
        via.ifr &= uint8_t(~VIA_INT_T1);
        via.pb7 = false;
        break;
    case VIA_T1LH:
        // No transfer to the counter; the flag is cleared as by a load.
        via.t1_latch = uint16_t((via.t1_latch & 0x00FF) | value << 8);
        via.ifr &= uint8_t(~VIA_INT_T1);
        break;
    case VIA_T2CL: via.t2_latch_low = value; break;
    case VIA_T2CH:
        via.t2_counter = uint16_t(value << 8 | via.t2_latch_low);
        via.t2_reload = true;
        via.t2_armed = true;
        via.ifr &= uint8_t(~VIA_INT_T2);
        break;
    case VIA_SR:
        via.sr = value;
        sr_start(now);
        break;
    case VIA_ACR:
        if (((via.acr ^ value) & 0x1C) != 0) via.sr_running = false;
        via.acr = value;
        break;
    case VIA_PCR: {
        bool before = ca2_level();
        via.pcr = value;
        uint8_t control = ca2_control();
        if (control == 6) via.ca2_out = false;
        if (control == 7) via.ca2_out = true;
        if (before && !ca2_level() && control >= 4) via.ca2_falls++;
        if (cb2_control() == 6) via.cb2_out = false;
        if (cb2_control() == 7) via.cb2_out = true;
        break;
    }
    case VIA_IFR: via.ifr &= uint8_t(~(value & 0x7F)); break;
    case VIA_IER:
        if (value & 0x80) via.ier |= uint8_t(value & 0x7F);
        else via.ier &= uint8_t(~value);
        break;
    }
}

bool via_irq(uint64_t now) {
    via_advance(now);
    return via.ifr & via.ier & 0x7F;
}

uint64_t via_next_interrupt() {
    uint64_t next = VIA_NEVER;
    uint8_t waiting = uint8_t(via.ier & ~via.ifr);
    if ((waiting & VIA_INT_T1) && (t1_free_running() || via.t1_armed)) {
        uint64_t due = via.t1_reload ? via.at + via.t1_latch + 2 : via.at + via.t1_counter + 1;
        if (due < next) next = due;
    }
    if ((waiting & VIA_INT_T2) && via.t2_armed && !t2_counts_pulses()) {
        uint64_t due = via.at + via.t2_counter + 1 + (via.t2_reload ? 1 : 0);
        if (due < next) next = due;
    }
    uint64_t bit = sr_bit_cycles();
    if ((waiting & VIA_INT_SR) && via.sr_running && bit != 0 && sr_mode() != 4) {
        uint64_t due = via.sr_next + (7 - via.sr_shifts) * bit;
        if (due < next) next = due;
    }
    return next;
}

void via_set_port_a(uint8_t pins, uint64_t now) {
    via_advance(now);
    via.pa_in = pins;
}

void via_set_port_b(uint8_t pins, uint64_t now) {
    via_advance(now);
    bool pb6_falls = (via.pb_in & 0x40) && !(pins & 0x40);
    via.pb_in = pins;
    if (pb6_falls && t2_counts_pulses()) {
        via.t2_counter--;
        if (via.t2_counter == 0 && via.t2_armed) {
            via.ifr |= VIA_INT_T2;
            via.t2_armed = false;
        }
    }
}

void via_set_ca1(bool level, uint64_t now) {
    via_advance(now);
    bool positive = via.pcr & 0x01;
    if (level != via.ca1_in && level == positive) ca1_edge();
    via.ca1_in = level;
}

void via_set_cb1(bool level, uint64_t now) {
    via_advance(now);
    bool positive = via.pcr & 0x10;
    if (level != via.cb1_in && level == positive) cb1_edge(level);
    else if (level != via.cb1_in && via.sr_running) {
        uint8_t mode = sr_mode();
        if ((mode == 3 && level) || (mode == 7 && !level)) sr_shift();
    }
    via.cb1_in = level;
}
