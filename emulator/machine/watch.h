// Watched memory: the address ranges whose reads or writes the debugger
// wants to hear of, and the writer of every byte while writes are tracked.
// Only pages listed in watch_pages reach these checks: their plain bits are
// cleared, so nothing here costs anything while no watch is set.
#pragma once
#include <cstdint>

constexpr int WATCH_RANGE_MAX = 64;
constexpr int WATCH_HIT_MAX = 8;

enum : uint8_t { WATCH_READ = 1, WATCH_WRITE = 2, WATCH_TRACK_WRITES = 4 };

struct WatchRange {
    uint16_t first, last;   // inclusive
    uint8_t kinds;          // WATCH_READ, WATCH_WRITE
    uint16_t id;            // the debugger's number for it
};
struct WatchHit {
    uint16_t id;
    uint16_t pc;            // the instruction that made the access
    uint16_t address;
    uint8_t value;
    bool write;
};

extern uint8_t watch_pages[256];        // per page: WATCH_* bits in force
extern uint16_t watch_instruction_pc;   // set before each instruction while any watch is set
extern WatchHit watch_hits[WATCH_HIT_MAX];
extern int watch_hit_count;             // the debugger takes them and sets it back to 0
// last_writer[a]: PC of the last instruction that wrote a while tracked.
extern uint16_t last_writer[0x10000];
extern bool last_writer_known[0x10000];

// Replace the ranges (and the tracking of writes); the page table is brought
// in line (decoded_pages), so accesses to watched pages are decoded and
// checked.  Pages 0 and 1 always take memory.h's fast path: the debugger
// checks them itself.
void watch_set(const WatchRange* ranges, int count, bool track_writes);
// Called by the decoder for accesses to pages with a bit in watch_pages.
void watch_read(uint16_t address, uint8_t value);
void watch_write(uint16_t address, uint8_t value);
