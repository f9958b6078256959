// A keyboard definition file, then key presses through it: the first 768
// bytes (or fewer) are the file, every later byte a scan code handed to the
// keyboard handler, after which the Atom's keyboard routine is played by
// reading every row of B001 and the port C bits.
#include <cstddef>
#include <cstdint>

#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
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
    size_t file_bytes = size < KEY_MAP_FILE_BYTES ? size : KEY_MAP_FILE_BYTES;
    fuzz_write_file("kb.def", data, file_bytes);
    load_key_map("kb.def");
    for (size_t i = file_bytes; i < size; i++) {
        keyboard_interrupt(data[i]);
        for (int row = 0; row < 16; row++) {
            write_byte(0xB000, static_cast<uint8_t>(row));
            read_byte(0xB001);
        }
        read_byte(0xB002);
    }
    return 0;
}
