// A save state file: with the first byte even, the input is the whole file
// as it stands; with it odd, the rest is the section area and gets a header
// whose length and CRC-32 fit, so that the sections' parser is reached.
// A state that loads is saved again and must load again.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "emulator/monitor/save_state.h"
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
    if (size == 0) return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        const uint8_t header[12] = {'V', 'A', 'N', 'D', 'O', 'R', 'S', 'T', STATE_FORMAT_VERSION, 0, VANDOR_BUILD, 0};
        file.assign(header, header + sizeof header);
        uint32_t length = uint32_t(size - 1);
        uint32_t crc = uint32_t(crc32(0L, data + 1, uInt(length)));
        for (int i = 0; i < 4; i++) file.push_back(uint8_t(length >> (8 * i)));
        for (int i = 0; i < 4; i++) file.push_back(uint8_t(crc >> (8 * i)));
        file.insert(file.end(), data + 1, data + size);
    } else {
        file.assign(data + 1, data + size);
    }
    fuzz_write_file("fuzz.state", file.data(), file.size());
    char error[300];
    if (state_load("fuzz.state", error, sizeof error)) {
        if (!state_save("again.state", error, sizeof error) || !state_load("again.state", error, sizeof error))
            abort();
    }
    return 0;
}
