// A flat 64 KB memory behind read_byte/write_byte for running the processor
// core alone, with a log of every bus access in order.
#pragma once
#include <cstdint>

struct BusAccess {
    uint16_t address;
    uint8_t value;
    bool write;
};

// More than any one instruction makes; accesses past it are counted only.
constexpr int BUS_LOG_LIMIT = 64;

extern uint8_t flat_memory[0x10000];
extern BusAccess bus_log[BUS_LOG_LIMIT];
extern int bus_log_count;
extern int invalid_opcode_reports;

void clear_flat_bus();
