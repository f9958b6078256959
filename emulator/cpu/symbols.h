// Symbols for the monitor and the trace line: names and values read from
// plex's symbol file (plain form "NAME  1234", or the AVSYM form "AS NAME  C:1234").  Nothing
// here reads the listing or the export file; one table for all files loaded.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SYMBOL_NAME_CHARS = 48;    // longer names are cut
constexpr int SYMBOL_MAX = 8192;

// Adds the file's symbols to the table.  false with `error` set (the file
// and the cause, or the line that is not a symbol); the table is then as
// it was before the call.
bool symbols_load(const char* path, char* error, size_t error_size);
void symbols_clear();
int symbols_count();
// The name for an address (a global name before a local one, the first
// loaded among equals), or null.
const char* symbol_at(uint16_t address);
// A name's value; names compare without regard to case.
bool symbol_value(const char* name, uint16_t* value);
// An address typed by the user: a symbol's name when one of that name is
// loaded, else hexadecimal digits.  The whole word must be used.
bool symbol_parse_address(const char* word, uint16_t* value);

struct OpcodeInfo;
// The instruction at `address` (operand value `v`) in the disassembler's
// notation, with its address operand or branch target as a label where one
// is loaded: "JSR PRINT" for "JSR #FFE3".  Immediate operands (@#) stay
// numbers.  The trace line and the monitor's u both use it.
void symbols_format_instruction(const OpcodeInfo& info, unsigned v, uint16_t address, char* text, size_t size);
