// Program-start state of the emulator for every fuzz input.
#include "fuzz/emulator_setup.h"

#include "emulator/frontend/autostart.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"
#include "fuzz/fuzz_support.h"

void emulator_fuzz_init()
{
    // Changes the working directory too, so the relative file names the targets use later resolve
    // there.
    fuzz_scratch_dir();
    host_kind = HOST_MEMORY;
}

// Inputs share one process, so state left by one would otherwise alter the next.
void emulator_fuzz_reset()
{
    pc_reset_host();
    // Nulls the stream pointers without closing them.
    settings_reset();
    disk_close_images();
    reset_machine();
    autostart_reset();
}
