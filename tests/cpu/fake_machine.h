// A recording stand-in for the machine around the processor: flat memory
// with a log of every access, the console output, the key state the trace
// pause polls, and the settings and flags that reset reads and clears.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FakeAccess {
    char kind;            // 'R' read_byte, 'W' write_byte, 'P' set_port_byte
    uint16_t address;
    uint8_t value;
    bool operator==(const FakeAccess&) const = default;
};

extern uint8_t fake_memory[0x10000];
extern std::vector<FakeAccess> fake_bus_log;
extern std::string fake_console_output;
extern int fake_invalid_opcode_reports;
// Scan codes that last_scan_code takes on successive host_poll_keyboard calls;
// once they run out the last one stays.
extern std::vector<uint16_t> fake_key_script;
extern size_t fake_key_polls;
extern bool fake_handler_installed;   // what keyboard_handler_installed() says; true after reset

void reset_fake_machine();
