// Finding the run of directly fetched pages around an address (see
// fetch_window.h), from the page table and the selected EPROM bank.  The
// runs of every page are worked out once after each change, so that a
// program calling between RAM and ROM finds its window in a few steps.
#include "emulator/machine/fetch_window.h"

#include "emulator/machine/memory.h"

alignas(64) FetchWindow fetch_window = {FETCH_WINDOW_NONE, 0, 0};
bool fetch_runs_stale = true;

namespace {

enum PageKind : uint8_t { PAGE_DECODED, PAGE_PLAIN, PAGE_EPROM };

struct PageRun {
    uint8_t kind, first, last;
};
PageRun page_runs[256];

PageKind page_kind(int page)
{
    if (plain_pages[page] & 1)
        return PAGE_PLAIN;
    // The bank window's reads have no side effects: the byte of the bank.
    if (page >= 0xA0 && page < 0xB0)
        return PAGE_DECODED;
    return PAGE_DECODED;
}

void find_runs()
{
    int first = 0;
    for (int page = 0; page < 256; page++) {
        PageKind kind = page_kind(page);
        if (page > 0 && kind != page_runs[page - 1].kind)
            first = page;
        page_runs[page] = {kind, uint8_t(first), 0};
    }
    int last = 0xFF;
    for (int page = 0xFF; page >= 0; page--) {
        if (page < 0xFF && page_runs[page].kind != page_runs[page + 1].kind)
            last = page;
        page_runs[page].last = uint8_t(last);
    }
    fetch_runs_stale = false;
}

}  // namespace

bool fetch_window_find(uint16_t address)
{
    if (fetch_runs_stale)
        find_runs();
    const PageRun& run = page_runs[address >> 8];
    fetch_window.start = FETCH_WINDOW_NONE;
    fetch_window.limit = 0;
    if (run.kind == PAGE_DECODED)
        return false;
    uint32_t start = uint32_t(run.first) << 8;
    uint32_t size = uint32_t(run.last - run.first + 1) << 8;
    if (address - start > size - 3)
        return false;   // the instruction's last bytes lie past the run
    if (run.kind == PAGE_PLAIN)
        fetch_window.origin = reinterpret_cast<uintptr_t>(atom_memory);
    else
        fetch_window.origin = reinterpret_cast<uintptr_t>(eprom_banks + selected_bank * EPROM_BANK_SIZE) - 0xA000;
    fetch_window.start = start;
    fetch_window.limit = size - 3;
    return true;
}
