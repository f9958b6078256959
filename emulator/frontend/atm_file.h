// Atom program files in the .atm form of the Atom software archives: a
// 22-byte header (a 16-byte name padded with zeros, then the load address,
// the execution address and the body's length, each little-endian) and the
// body.  Reading, checking and placing one in the Atom's memory.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ATM_HEADER_BYTES = 22;
constexpr int ATM_NAME_BYTES = 16;
// The execution address that marks a BASIC program: Atom BASIC's entry.
constexpr uint16_t ATM_BASIC_EXEC = 0xC2B2;

struct AtmHeader {
    char name[ATM_NAME_BYTES + 1];   // up to the first zero, made printable
    uint16_t load;
    uint16_t exec;
    uint16_t length;
};

// The header at the front of a file of `file_size` bytes; null when it
// fits the file, else what is wrong with it.
const char* atm_parse_header(const uint8_t* bytes, size_t file_size, AtmHeader& header);
// True for a name that ends in ".atm", in any case.
bool atm_name(const char* name);
// Reads the file's header and body (body: 64 KB); false with load_error set.
bool atm_read(const char* name, AtmHeader& header, uint8_t* body);
// The body into memory through write_byte at its load address.  A BASIC
// program (execution address C2B2) also gets BASIC's text pointers, so
// that RUN works at once; with `run` the program starts: a BASIC program
// as if RUN had been typed, machine code at its execution address with
// BASIC's prompt as the address its RTS returns to.  Changes the processor
// registers: call it where the run loop has them in `cpu`.
void atm_place(const AtmHeader& header, const uint8_t* body, bool run);
