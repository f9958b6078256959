// plex on a source file, with the 6502 family's table: both passes and
// every output step.  The first three bytes choose options (listing
// paging, label and hex tables, object format, strict checks, instruction
// classes); the rest is the source.  An include file sits beside it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/plex_runner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    plex_fuzz_init();
    fuzz_write_text("inc.asm", "INCVAL = #12\n LDA @INCVAL\n .BYTE 1,2,3\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return -1;
    PlexRunOptions options = {data[0], data[1] & 3, static_cast<unsigned>(data[1] >> 2), data[2] ? data[2] : 1u};
    fuzz_write_file("in.asm", data + 3, size - 3);
    plex_reset();
    if (!plex_load_table("65")) __builtin_trap();   // the shipped table must always load
    plex_assemble("in.asm", options);
    return 0;
}
