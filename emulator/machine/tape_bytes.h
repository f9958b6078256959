// A tape as the Atom's kernel sees it: bytes sent at 300 baud (a start bit,
// eight data bits from the lowest, a stop bit), each with the length of the
// 2400 Hz carrier tone that comes before it.  Gaps of silence, the exact
// waveform and any other encoding are not kept: the tape image readers
// (uef.cpp, csw.cpp) turn a file into this, the writers turn it back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A tape holds at most this many bytes (far more than fits an Atom's 40K).
constexpr size_t TAPE_BYTES_MAX = 1u << 22;
// The kernel takes a tone as the lead of a block when it lasts about 0.85 s
// (4096 half cycles of the tone before the first byte); shorter tones sit
// between a block's header and its data.
constexpr unsigned TAPE_LEAD_CYCLES = 2048;
// What the kernel's SAVE writes: 2 s of tone before a block, 0.5 s after
// its header (120 and 30 fields of the 60 Hz field sync).
constexpr unsigned TAPE_SAVE_LEAD_CYCLES = 4800;
constexpr unsigned TAPE_SAVE_GAP_CYCLES = 1200;

// Unpacks a zlib stream (window_bits as zlib's inflateInit2 takes them:
// MAX_WBITS for zlib, 16 + MAX_WBITS for gzip) into out, at most limit
// bytes; false when it is damaged, cut short or larger.
bool tape_inflate(const uint8_t* data, size_t size, int window_bits, size_t limit, std::vector<uint8_t>& out);

struct TapeBytes {
    std::vector<uint8_t> data;
    std::vector<uint32_t> tone_before;   // cycles of carrier just before data[i]
};

inline void tape_bytes_clear(TapeBytes& tape) {
    tape.data.clear();
    tape.tone_before.clear();
}

// False when the tape is full.
inline bool tape_bytes_add(TapeBytes& tape, uint8_t value, uint32_t tone) {
    if (tape.data.size() >= TAPE_BYTES_MAX) return false;
    tape.data.push_back(value);
    tape.tone_before.push_back(tone);
    return true;
}
