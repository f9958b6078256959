// The Atom as a whole: its devices' interrupt requests and the reset of
// every device (see machine.h).
#include "emulator/machine/machine.h"

#include "emulator/machine/atommc.h"
#include "emulator/machine/cassette.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/speaker.h"
#include "emulator/machine/via_port.h"

uint8_t irq_lines;

void reset_machine() {
    memory_reset();
    keyboard_reset();
    disk_reset();
    atommc_power_on();
    irq_lines = 0;
    cassette_reset();
    via_port_reset();
    speaker_reset(0);
}
