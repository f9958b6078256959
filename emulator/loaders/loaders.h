// Intel hex and raw memory images into the emulated memory, through write_byte.
// Each loader answers true when the whole file loaded as it says; false
// after its screen message, with the file's name and the cause in load_error.
#pragma once
#include <cstdint>

constexpr int LOAD_ERROR_CHARS = 320;
// "NAME: cause" of the last load that failed.
extern char load_error[LOAD_ERROR_CHARS];
// The last failure was a file that does not exist (profiles pass over a
// missing ROM image quietly; the command line does not).
extern bool load_error_missing;

bool load_intel_hex(const char* name);
uint8_t hex_pair_value(const char* text, int index);
bool load_binary(const char* name, uint16_t address);
// Records the failure of a load of `name` (cause: text, or strerror of errno when null).
void set_load_error(const char* name, const char* cause);
