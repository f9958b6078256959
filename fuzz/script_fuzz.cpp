// The headless script reader: every line parsed and checked, as before a
// run.  The run itself is not started, so the file names a script names
// for its dumps are never written.
#include <cstddef>
#include <cstdint>

#include "emulator/script/script.h"
#include "fuzz/emulator_setup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    emulator_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("in.txt", data, size);
    load_script("in.txt");
    return 0;
}
