// Processor reset: the start address (reset vector with Ctrl held, else the
// alternate boot address), the registers, and the Atom's I/O page brought to
// its power-on state through the same stores the machine sees at run time.
#include "emulator/cpu/cpu.h"
#include "emulator/machine/atommc.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/via_port.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

constexpr uint8_t BIOS_FLAG_CTRL = 0x04;

void reset_cpu()
{
    // Ctrl is sampled once; letting go of it during the reset changes nothing.
    if (bios_keyboard_flags_417.load() & BIOS_FLAG_CTRL) {
        uint8_t low = read_byte(0xFFFC);
        uint8_t high = read_byte(0xFFFD);
        cpu.pc = low | high << 8;
    } else {
        cpu.pc = settings.alt_boot_address;
    }
    cpu.sp = 0xFF;
    cpu.p = machine_model == MACHINE_ATOM ? FLAG_I | FLAG_5 : FLAG_I;
    cpu.a = 0;
    cpu.x = 0;
    cpu.y = 0;

    // The Atom's BREAK is the 6522's RESET too (atom model).
    if (machine_model == MACHINE_ATOM) via_port_break();
    write_byte(0xB000, 0x00);        // text mode, keyboard row 0
    set_port_byte(0xB001, 0xFF);     // no key down
    set_port_byte(0xB002, 0xFF);     // REPT up, sync and the control lines high
    write_byte(0xB80C, 0x00);
    write_byte(0xBFFF, 0x07);        // EPROM bank 7
    write_byte(0x9FFF, 0x07);
    write_byte(0x00E0, 0x00);

    last_scan_code = 0;
    irq_lines &= uint8_t(~IRQ_DISK);   // the disk's request ends with the reset
    nmi_in_service = false;
    nmi_left_by_brk = false;
    atommc_reset();   // the SD-card interface's microcontroller restarts with the Atom
}
