// Watched memory for the debugger: a short list of ranges, checked only for
// accesses to the pages they cover, and the last writer of each byte.
#include "emulator/machine/watch.h"

#include <cstring>

#include "emulator/machine/memory.h"

uint8_t watch_pages[256];
uint16_t watch_instruction_pc;
WatchHit watch_hits[WATCH_HIT_MAX];
int watch_hit_count;
uint16_t last_writer[0x10000];
bool last_writer_known[0x10000];

namespace {
WatchRange ranges[WATCH_RANGE_MAX];
int range_count;
uint8_t routed[256];   // the bits of decoded_pages set here (others may set theirs)

// Watched pages lose their plain bits, so their accesses reach the decoder,
// which calls watch_read and watch_write.  Pages 0 and 1 never reach it
// (memory.h): the debugger looks at them itself.
void route_watched_pages() {
    for (int page = 0; page < 256; page++) {
        uint8_t want = 0;
        if (watch_pages[page] & WATCH_READ) want |= PAGE_READ_PLAIN;
        if (watch_pages[page] & (WATCH_WRITE | WATCH_TRACK_WRITES)) want |= PAGE_WRITE_PLAIN;
        uint8_t others = uint8_t(decoded_pages[page] & ~routed[page]);
        routed[page] = uint8_t(want & ~others);
        decoded_pages[page] = uint8_t(others | routed[page]);
    }
    memory_map_update();
}

void record(uint16_t address, uint8_t value, bool write) {
    uint8_t kind = write ? WATCH_WRITE : WATCH_READ;
    for (int i = 0; i < range_count; i++) {
        const WatchRange& r = ranges[i];
        if (!(r.kinds & kind) || address < r.first || address > r.last) continue;
        if (watch_hit_count < WATCH_HIT_MAX) watch_hits[watch_hit_count++] = {r.id, watch_instruction_pc, address, value, write};
    }
}
}  // namespace

void watch_set(const WatchRange* list, int count, bool track_writes) {
    range_count = count < WATCH_RANGE_MAX ? count : WATCH_RANGE_MAX;
    std::memcpy(ranges, list, sizeof(WatchRange) * static_cast<size_t>(range_count));
    bool was_tracking = watch_pages[0] & WATCH_TRACK_WRITES;
    std::memset(watch_pages, track_writes ? WATCH_TRACK_WRITES : 0, sizeof watch_pages);
    for (int i = 0; i < range_count; i++)
        for (int page = ranges[i].first >> 8; page <= ranges[i].last >> 8; page++) watch_pages[page] |= ranges[i].kinds;
    if (track_writes && !was_tracking) {
        std::memset(last_writer_known, 0, sizeof last_writer_known);
    }
    route_watched_pages();
}

void watch_read(uint16_t address, uint8_t value) {
    if (watch_pages[address >> 8] & WATCH_READ) record(address, value, false);
}

void watch_write(uint16_t address, uint8_t value) {
    uint8_t page = watch_pages[address >> 8];
    if (page & WATCH_TRACK_WRITES) {
        last_writer[address] = watch_instruction_pc;
        last_writer_known[address] = true;
    }
    if (page & WATCH_WRITE) record(address, value, true);
}
