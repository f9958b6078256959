// What the maintenance monitor remembers while it is open: where the next
// d, e and u start, the last numbers typed, and the command line itself.
// Everything starts again from the PC at each entry.
#pragma once
#include <cstdint>

constexpr int MONITOR_LINE_CHARS = 78;

struct MonitorSession {
    uint16_t dump_address;
    uint16_t edit_address;
    uint16_t unassemble_address;
    unsigned number;            // last number parsed from a command line
    unsigned register_value;    // last value parsed by r
    char command;               // letter of the last non-empty line
    bool has_argument;          // the line is longer than its letter
    char line[MONITOR_LINE_CHARS + 2];
};
extern MonitorSession monitor_session;

void monitor_dump();
void monitor_unassemble();
void monitor_edit();
void monitor_load();
void monitor_write();
