// The flat memory and the stand-in for the run loop's invalid-opcode report,
// which here only counts, so a vector can tell that it happened.
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/memory.h"
#include "tools/cpu_vectors/flat_bus.h"
#include <cstring>

uint8_t flat_memory[0x10000];
BusAccess bus_log[BUS_LOG_LIMIT];
int bus_log_count;
int invalid_opcode_reports;

void clear_flat_bus()
{
    std::memset(flat_memory, 0, sizeof flat_memory);
    bus_log_count = 0;
    invalid_opcode_reports = 0;
}

static void log_access(uint16_t address, uint8_t value, bool write)
{
    if (bus_log_count < BUS_LOG_LIMIT)
        bus_log[bus_log_count] = {address, value, write};
    bus_log_count++;
}

uint8_t read_byte(uint16_t address)
{
    uint8_t value = flat_memory[address];
    log_access(address, value, false);
    return value;
}

void write_byte(uint16_t address, uint8_t value)
{
    flat_memory[address] = value;
    log_access(address, value, true);
}

// A flat memory has no devices to keep time in their turn.
void atom_devices_catch_up(uint64_t) {}

void report_invalid_opcode()
{
    invalid_opcode_reports++;
}
