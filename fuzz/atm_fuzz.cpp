// The .atm program file reader on one file and, when it is accepted, its
// placing in a machine at its program-start state (first input byte: bit 0
// asks for the start, which also sets the processor's registers).
#include <cstddef>
#include <cstdint>

#include "emulator/frontend/atm_file.h"
#include "fuzz/emulator_setup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    emulator_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return -1;
    emulator_fuzz_reset();
    fuzz_write_file("in.atm", data + 1, size - 1);
    static AtmHeader header;
    static uint8_t body[0x10000];
    if (atm_read("in.atm", header, body)) atm_place(header, body, data[0] & 1);
    return 0;
}
