// UEF tape images (the "Unified Emulator Format" of Acorn 8-bit tapes):
// reading the chunks that carry an Atom's tape (data, carrier tone, gaps)
// into TapeBytes, and writing TapeBytes as an uncompressed UEF.  Facts from
// the format's public description (version 0.10): "UEF File!" and a zero,
// two version bytes, then chunks of a 16-bit id and a 32-bit length, all
// little-endian; the file may be gzip-compressed as a whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulator/machine/tape_bytes.h"

// True when DATA begins as a UEF file does (plain or gzip-compressed).
bool uef_recognised(const uint8_t* data, size_t size);
// Reads the image in DATA; false with the cause in ERROR when it is not a
// UEF or is damaged.  Chunks of other machines' kinds are passed over.
bool uef_parse(const uint8_t* data, size_t size, TapeBytes& out, char* error, size_t error_size);
// The image of TAPE, uncompressed, 300 baud.
void uef_build(const TapeBytes& tape, std::vector<uint8_t>& out);
