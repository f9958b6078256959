// The 6522 VIA as the atom model wires it at B800-B80F: the chip in
// via6522.cpp, its IRQ output to the processor's interrupt request, the
// printer on port A (data PA0-PA6, busy on PA7, strobe on CA2).  The
// classic model's printer port is printer_port.cpp.
#include "emulator/machine/via_port.h"

#include "emulator/machine/machine.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/via6522.h"
#include "emulator/state/settings.h"

namespace {
// PA7 low: the printer is never busy, so printing never hangs, with a
// printer configured or without (the bytes then go nowhere).
constexpr uint8_t PRINTER_READY_PINS = 0x7F;

// After every access and every turn: the IRQ line as the chip drives it,
// and the processor's next turn for the devices at the chip's next flag.
void via_settle(uint64_t now) {
    if (!via_irq(now)) {
        irq_lines &= uint8_t(~IRQ_VIA);
    } else if (!(irq_lines & IRQ_VIA)) {
        irq_lines |= IRQ_VIA;
        machine_request_attention();   // the run loop takes it before its next instruction
    }
    machine_wake_at(via_next_interrupt());
}
}  // namespace

void via_port_reset() {
    via = Via6522{};
    via.at = cpu_cycles;
    via_port_break();
}

void via_port_break() {
    via_reset(cpu_cycles);
    via.pa_in = PRINTER_READY_PINS;
    irq_lines &= uint8_t(~IRQ_VIA);
}

uint8_t via_port_read(uint16_t address) {
    uint64_t now = cpu_access_cycle();
    uint8_t value = via_read(uint8_t(address & 0x0F), now);
    via_settle(now);
    return value;
}

uint8_t via_port_peek(uint16_t address) { return via_peek(uint8_t(address & 0x0F), cpu_cycles); }

void via_port_write(uint16_t address, uint8_t value) {
    uint64_t now = cpu_access_cycle();
    uint32_t strobes = via.ca2_falls;
    via_write(uint8_t(address & 0x0F), value, now);
    // CA2 fell: the printer takes the seven data lines.
    if (via.ca2_falls != strobes) printer_put(uint8_t(via.ora & via.ddra & 0x7F));
    via_settle(now);
}

void via_port_catch_up(uint64_t now) { via_settle(now); }
