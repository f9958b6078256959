// A symbol file for the monitor (plex's -s output), loaded, then every name
// looked up by address and the table cleared again.
#include <cstddef>
#include <cstdint>

#include "emulator/cpu/symbols.h"
#include "fuzz/emulator_setup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    emulator_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    emulator_fuzz_reset();
    symbols_clear();
    fuzz_write_file("fuzz.sym", data, size);
    char error[300];
    symbols_load("fuzz.sym", error, sizeof error);
    for (unsigned address = 0; address < 0x10000; address += 0x101) {
        const char* name = symbol_at(static_cast<uint16_t>(address));
        uint16_t value;
        if (name && !symbol_value(name, &value)) __builtin_trap();
    }
    symbols_clear();
    return 0;
}
