// The devices' turn in the atom model: the VIA's IRQ line, the end of a
// block the cassette interface records, and the live
// sound told how far the machine has run (every few milliseconds of Atom
// time, so the audio thread never starves while the window plays it).
#include "emulator/machine/atom_devices.h"

#include "emulator/machine/machine_clock.h"
#include "emulator/machine/speaker.h"
#include "emulator/machine/tape_signal.h"
#include "emulator/machine/via_port.h"
#include "emulator/pc/host_services.h"

namespace {
constexpr uint64_t SOUND_PUBLISH_CYCLES = 4000;
}

void atom_devices_catch_up(uint64_t now) {
    via_port_catch_up(now);
    tape_signal_catch_up(now);
    if (speaker_live_enabled()) {
        speaker_publish(now, emulation_speed());
        machine_wake_at(now + SOUND_PUBLISH_CYCLES);
    }
}
