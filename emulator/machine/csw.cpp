// CSW tape images: the reader with its decoder of the Atom's tape signal,
// and the writer.  Left out: anything but the Atom's 300-baud encoding
// (such pulses are passed over).  Header layouts from the format's public
// description (1.01: 32 bytes; 2.0: 52 bytes and an extension); the signal
// from the kernel's tape routines (FC7C writes, FBEE reads).
#include "emulator/machine/csw.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {
const char CSW_MAGIC[] = "Compressed Square Wave\x1A";   // 23 bytes
constexpr size_t CSW_UNPACKED_MAX = 256u << 20;
constexpr double BIT_US = 1e6 / 300;      // one bit cell
constexpr double SHORT_US = 1e6 / 4800;   // half a cycle of 2400 Hz
constexpr double LONG_US = 1e6 / 2400;    // half a cycle of 1200 Hz
constexpr double SPLIT_US = (SHORT_US + LONG_US) / 2;
constexpr double SILENCE_US = 3 * LONG_US;   // a pulse longer than this is no tone
constexpr unsigned WRITE_RATE = 44100;

uint32_t le16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

// The decoder: carrier (short pulses) between bytes, a byte as ten cells
// of 3.33 ms begun by the first long pulse of its start bit; each cell is
// 0 when long pulses fill most of it.
struct Decoder {
    TapeBytes* tape;
    double us_per_sample;
    uint32_t short_pulses;   // of the tone since the last byte
    bool in_byte;
    int cell;                // 0: start bit, 1-8 data, 9 stop
    double cell_time, long_time;
    uint8_t value;
    bool full;
};

void decoder_pulse(Decoder& d, uint32_t samples) {
    double us = samples * d.us_per_sample;
    if (!d.in_byte) {
        if (us > SILENCE_US) d.short_pulses = 0;
        else if (us < SPLIT_US) d.short_pulses++;
        else {
            d.in_byte = true;
            d.cell = 0;
            d.cell_time = d.long_time = 0;
            d.value = 0;
        }
        if (!d.in_byte) return;
    }
    if (us > SILENCE_US) {   // the byte broke off
        d.in_byte = false;
        d.short_pulses = 0;
        return;
    }
    d.cell_time += us;
    if (us >= SPLIT_US) d.long_time += us;
    if (d.cell_time < BIT_US - SHORT_US / 2) return;
    bool zero = d.long_time * 2 > d.cell_time;
    if (d.cell == 0 && !zero) {   // no start bit after all
        d.in_byte = false;
        return;
    }
    if (d.cell >= 1 && d.cell <= 8 && !zero) d.value |= uint8_t(1u << (d.cell - 1));
    if (d.cell == 8) {
        if (!tape_bytes_add(*d.tape, d.value, d.short_pulses / 2)) d.full = true;
        d.short_pulses = 0;
    }
    d.cell_time -= BIT_US;
    if (d.cell_time < 0) d.cell_time = 0;
    d.long_time = 0;
    if (++d.cell == 10) d.in_byte = false;   // the stop bit is the tone's first cycle
}


void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
}

// Pulses of the signal with their ends at exact times, rounded to samples.
struct Recorder {
    std::vector<uint8_t>* out;
    double time_us;
    uint64_t samples_done;
    uint32_t pulses;
};

void record_pulse(Recorder& r, double us) {
    r.time_us += us;
    uint64_t end = uint64_t(r.time_us * WRITE_RATE / 1e6 + 0.5);
    uint64_t length = end - r.samples_done;
    if (length == 0) length = 1;
    r.samples_done += length;
    r.pulses++;
    if (length < 256) {
        r.out->push_back(uint8_t(length));
    } else {
        r.out->push_back(0);
        put32(*r.out, uint32_t(length));
    }
}
}  // namespace

bool csw_recognised(const uint8_t* data, size_t size) {
    return size >= sizeof CSW_MAGIC - 1 && memcmp(data, CSW_MAGIC, sizeof CSW_MAGIC - 1) == 0;
}

bool csw_parse(const uint8_t* data, size_t size, TapeBytes& out, char* error, size_t error_size) {
    tape_bytes_clear(out);
    if (!csw_recognised(data, size) || size < 0x20) {
        snprintf(error, error_size, "not a CSW tape image");
        return false;
    }
    uint8_t major = data[0x17];
    uint32_t rate;
    int compression;
    size_t start;
    if (major == 1) {
        rate = le16(data + 0x19);
        compression = data[0x1B];
        start = 0x20;
    } else if (major == 2) {
        if (size < 0x34) {
            snprintf(error, error_size, "CSW header cut short");
            return false;
        }
        rate = le32(data + 0x19);
        compression = data[0x21];
        start = 0x34 + size_t(data[0x23]);
    } else {
        snprintf(error, error_size, "CSW version %u not known", major);
        return false;
    }
    if (rate == 0 || start > size || compression < 1 || compression > (major == 2 ? 2 : 1)) {
        snprintf(error, error_size, "damaged CSW header (sample rate or compression)");
        return false;
    }
    std::vector<uint8_t> unpacked;
    const uint8_t* pulses = data + start;
    size_t count = size - start;
    if (compression == 2) {
        if (!tape_inflate(pulses, count, MAX_WBITS, CSW_UNPACKED_MAX, unpacked)) {
            snprintf(error, error_size, "damaged or too large Z-RLE data in the CSW image");
            return false;
        }
        pulses = unpacked.data();
        count = unpacked.size();
    }
    Decoder d{};
    d.tape = &out;
    d.us_per_sample = 1e6 / rate;
    for (size_t i = 0; i < count && !d.full;) {
        uint32_t samples = pulses[i++];
        if (samples == 0) {
            if (count - i < 4) {
                snprintf(error, error_size, "CSW pulse length cut short at the end");
                return false;
            }
            samples = le32(pulses + i);
            i += 4;
        }
        decoder_pulse(d, samples);
    }
    if (d.full) {
        snprintf(error, error_size, "tape longer than %zu bytes", TAPE_BYTES_MAX);
        return false;
    }
    return true;
}

void csw_build(const TapeBytes& tape, std::vector<uint8_t>& out) {
    out.assign(CSW_MAGIC, CSW_MAGIC + sizeof CSW_MAGIC - 1);
    out.push_back(2);   // version 2.0
    out.push_back(0);
    put32(out, WRITE_RATE);
    size_t pulse_count_at = out.size();
    put32(out, 0);      // pulses, filled in below
    out.push_back(1);   // RLE
    out.push_back(0);   // flags: starts low
    out.push_back(0);   // no header extension
    const char application[16] = "vandor";
    out.insert(out.end(), application, application + 16);
    Recorder r{&out, 0, 0, 0};
    for (size_t i = 0; i < tape.data.size(); i++) {
        for (uint32_t c = 0; c < tape.tone_before[i]; c++) {
            record_pulse(r, SHORT_US);
            record_pulse(r, SHORT_US);
        }
        unsigned bits = (unsigned(tape.data[i]) << 1) | 0x200u;   // start 0, data, stop 1
        for (int b = 0; b < 10; b++) {
            bool one = (bits >> b) & 1;
            for (int p = 0; p < (one ? 16 : 8); p++) record_pulse(r, one ? SHORT_US : LONG_US);
        }
    }
    record_pulse(r, 100000);   // 0.1 s of silence ends the last cycle
    for (int i = 0; i < 4; i++) out[pulse_count_at + size_t(i)] = uint8_t(r.pulses >> (8 * i));
}
