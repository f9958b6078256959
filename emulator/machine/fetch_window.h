// The run of pages that the run loop fetches instructions from without the
// decoder: pages that read as plain memory, or the EPROM window at A000 as
// the selected bank shows it.  Leaves out the pages whose reads are the
// decoder's (the I/O page, the disk page, pages marked decoded), whose
// instructions go through read_byte as before.
#pragma once
#include <cstdint>

struct FetchWindow {
    uint32_t start;      // the first address of the run
    uint32_t limit;      // the last offset from start at which a 3-byte instruction still fits
    uintptr_t origin;    // origin + address: where the byte at that address is kept
};
alignas(64) extern FetchWindow fetch_window;
extern bool fetch_runs_stale;   // the runs of pages are worked out again on the next find

// No window: every offset from here is past any limit.
constexpr uint32_t FETCH_WINDOW_NONE = 0x20000;

// What some page reads as has changed (the bank latch, the page table, a
// reset): the run loop finds its window afresh before its next instruction.
inline void fetch_window_clear()
{
    fetch_window.start = FETCH_WINDOW_NONE;
    fetch_window.limit = 0;
    fetch_runs_stale = true;
}

// The window around address; false (and no window) if the instruction
// there cannot be fetched directly (its page is the decoder's, or it runs
// over the end of the window).
bool fetch_window_find(uint16_t address);
