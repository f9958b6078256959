// Intel hex and raw memory images into the emulated memory, through write_byte.
#pragma once
#include <cstdint>

void load_intel_hex(const char* name);
uint8_t hex_pair_value(const char* text, int index);
void load_binary(const char* name, uint16_t address);
