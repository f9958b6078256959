// RIFF/WAVE with one "fmt " chunk (PCM, 1 channel, 16 bits) and one "data"
// chunk, little-endian as the format has it.  Nothing else of WAV is written.
#include "emulator/script/sound_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosnames/whole_file.h"

namespace {
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

bool write_wav_file(const char* path, const std::vector<int16_t>& samples, int rate, std::string& error) {
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + data_bytes);
    put_tag(bytes, "RIFF");
    put32(bytes, 36 + data_bytes);
    put_tag(bytes, "WAVE");
    put_tag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1);              // PCM
    put16(bytes, 1);              // mono
    put32(bytes, uint32_t(rate));
    put32(bytes, uint32_t(rate) * 2);
    put16(bytes, 2);              // bytes per frame
    put16(bytes, 16);
    put_tag(bytes, "data");
    put32(bytes, data_bytes);
    for (int16_t sample : samples) put16(bytes, uint16_t(sample));

    if (whole_file_write(path, bytes.data(), bytes.size())) return true;
    error = std::string(path) + ": " + strerror(errno);
    return false;
}
