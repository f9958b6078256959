// Placeholder until the real one lands (emulator/cpu/trace_line.cpp).
#include "emulator/cpu/opcode_table.h"

void write_trace_line() {}
