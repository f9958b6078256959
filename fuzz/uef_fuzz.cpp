// The UEF tape image reader on one image (plain or gzip-compressed), and
// the writer on what it read, whose image must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "emulator/machine/uef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TapeBytes tape, again;
    static std::vector<uint8_t> image;
    char error[200];
    if (!uef_parse(data, size, tape, error, sizeof error)) return 0;
    uef_build(tape, image);
    if (!uef_parse(image.data(), image.size(), again, error, sizeof error) || again.data != tape.data ||
        again.tone_before != tape.tone_before)
        abort();
    return 0;
}
