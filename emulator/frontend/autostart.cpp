// The .atm programs of the command line and the profiles, placed once the
// boot is over.  The boot is over when the Atom has read its keyboard port
// a few hundred times: the kernel's key wait scans all ten rows over and
// over, while a reset reads the port a handful of times at most.
#include "emulator/frontend/autostart.h"

#include <cstdio>

#include "emulator/frontend/messages.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/keyboard.h"
#include "emulator/pc/console.h"

Autostart autostart;

namespace {
constexpr uint32_t BOOT_OVER_READS = 300;
}

bool autostart_add(const char* name, bool run) {
    if (autostart.count == AUTOSTART_PROGRAMS) {
        set_load_error(name, "too many programs to start (8 at most)");
        return false;
    }
    AutostartProgram& program = autostart.programs[autostart.count];
    if (show_load_messages()) console_printf("Load '%s' : ", name);
    if (!atm_read(name, program.header, program.body)) {
        console_printf("\a*** %s ***\a\r\n", load_error);
        return false;
    }
    if (show_load_messages())
        console_printf("%s %04X %04X %04X%s\r\n", program.header.name, program.header.load, program.header.exec,
                       program.header.length, run ? " (run)" : "");
    program.run = run;
    if (autostart.count == 0) autostart.reads_before = keyboard_matrix_reads;
    autostart.count++;
    return true;
}

bool autostart_pending() { return autostart.count != 0; }

void autostart_poll() {
    if (keyboard_matrix_reads - autostart.reads_before < BOOT_OVER_READS) return;
    int started = -1;
    for (int i = 0; i < autostart.count; i++)
        if (autostart.programs[i].run) started = i;
    for (int i = 0; i < autostart.count; i++) {
        const AutostartProgram& program = autostart.programs[i];
        atm_place(program.header, program.body, i == started);
    }
    autostart.count = 0;
}

void autostart_reset() {
    autostart.count = 0;
    autostart.run_option = false;
    autostart.reads_before = 0;
}
