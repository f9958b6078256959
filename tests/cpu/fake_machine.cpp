// The recording stand-in for the machine (see fake_machine.h).
#include "tests/cpu/fake_machine.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/cpu/run_loop.h"
#include "emulator/machine/atommc.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

// Answers the processor code's bus, console and keyboard calls from plain globals, so a test can
// preset memory, scripted keys or the handler flag, run the code and inspect what was recorded.
// Reads, writes and port writes share one log, which therefore keeps their relative order. The
// globals outlive a test, so reset_fake_machine has to run before the next one.
uint8_t fake_memory[0x10000];
std::vector<FakeAccess> fake_bus_log;
std::string fake_console_output;
int fake_invalid_opcode_reports;
std::vector<uint16_t> fake_key_script;
size_t fake_key_polls;
bool fake_handler_installed;

EmulatorSettings settings;
std::atomic<uint8_t> bios_keyboard_flags_417;
std::atomic<uint16_t> last_scan_code;
uint8_t irq_lines;
// The reset restarts the SD-card interface and the 6522, and the devices
// keep time in their turn: the fake machine has none of them.
void atommc_reset() {}
void via_port_break() {}
void atom_devices_catch_up(uint64_t) {}

void reset_fake_machine()
{
    std::memset(fake_memory, 0, sizeof fake_memory);
    fake_bus_log.clear();
    fake_console_output.clear();
    fake_invalid_opcode_reports = 0;
    fake_key_script.clear();
    fake_key_polls = 0;
    fake_handler_installed = true;
    settings = EmulatorSettings{};
    // Must follow the assignment above, which would overwrite it.
    settings.alt_boot_address = 0xFF3F;
    bios_keyboard_flags_417 = 0;
    last_scan_code = 0;
    irq_lines = 0;
}

uint8_t read_byte(uint16_t address)
{
    // Only calls are logged; a test that touches fake_memory directly leaves no entry.
    fake_bus_log.push_back({'R', address, fake_memory[address]});
    return fake_memory[address];
}

void write_byte(uint16_t address, uint8_t value)
{
    fake_bus_log.push_back({'W', address, value});
    fake_memory[address] = value;
}

void set_port_byte(uint16_t address, uint8_t value)
{
    fake_bus_log.push_back({'P', address, value});
    // Other ports are logged without being stored: writing 05 to B000 adds an entry, but a later
    // read_byte still returns the old byte.
    if (address == 0xB001 || address == 0xB002)
        fake_memory[address] = value;
}

void report_invalid_opcode()
{
    fake_invalid_opcode_reports++;
}

void console_printf(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Output beyond 511 characters per call is cut off, leaving room for the terminator.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fake_console_output += text;
}

void host_poll_keyboard()
{
    // With an empty script last_scan_code is never touched here.
    if (fake_key_polls < fake_key_script.size())
        last_scan_code = fake_key_script[fake_key_polls];
    // A wait that never ends would hang the test run; fail it instead.
    if (++fake_key_polls > fake_key_script.size() + 100000) {
        // With two scripted keys, poll 100003 is the first to get here.
        std::fprintf(stderr, "key wait did not end after the scripted keys\n");
        std::abort();
    }
}

bool keyboard_handler_installed()
{
    return fake_handler_installed;
}
