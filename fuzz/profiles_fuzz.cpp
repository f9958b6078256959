// The profiles reader: the input is the body of the section [FUZZ] of
// VANDOR.INI, so the label is always found (a missing one ends the program
// on purpose).  Files for its LOADBIN, LOADHEX and KEYBOARD lines to find
// sit beside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator/frontend/profiles.h"
#include "fuzz/emulator_setup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    emulator_fuzz_init();
    fuzz_write_text("a.bin", std::string("\xA9\x41\x60", 3));
    fuzz_write_text("a.hex", ":03290000A9416049\r\n:00000001FF\r\n");
    fuzz_write_text("kb.def", std::string(768, '\x01'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    emulator_fuzz_reset();
    std::string text = "[FUZZ]\n";
    text.append(reinterpret_cast<const char*>(data), size);
    fuzz_write_text("VANDOR.INI", text);
    load_profile("FUZZ");
    return 0;
}
