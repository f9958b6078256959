// CSW tape images ("Compressed Square Wave"): the lengths of the pulses of
// a recorded tape.  The reader decodes the Atom's 300-baud signal in them
// (a 0 bit is four cycles of 1200 Hz, a 1 bit eight of 2400 Hz) into
// TapeBytes; the writer records TapeBytes as that signal.  Facts from the
// format's public description: versions 1.01 and 2.0, RLE and Z-RLE.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulator/machine/tape_bytes.h"

bool csw_recognised(const uint8_t* data, size_t size);
// False with the cause in ERROR when DATA is not a CSW image or is damaged.
// Pulses that make no Atom byte (noise, another machine's signal) are passed over.
bool csw_parse(const uint8_t* data, size_t size, TapeBytes& out, char* error, size_t error_size);
// A version 2.0 image, RLE, 44100 samples a second.
void csw_build(const TapeBytes& tape, std::vector<uint8_t>& out);
