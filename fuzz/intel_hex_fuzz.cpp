// The emulator's Intel hex loader on one file, and the raw image loader on
// the same bytes at an address the input picks, both through write_byte
// into a machine at its program-start state.
#include <cstddef>
#include <cstdint>

#include "emulator/loaders/loaders.h"
#include "emulator/state/settings.h"
#include "fuzz/emulator_setup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    emulator_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return -1;
    emulator_fuzz_reset();
    settings.verbose = data[0] & 1;
    fuzz_write_file("in.hex", data + 3, size - 3);
    load_intel_hex("in.hex");
    if (data[0] & 2) load_binary("in.hex", static_cast<uint16_t>(data[1] << 8 | data[2]));
    return 0;
}
