// The CSW tape image reader (versions 1 and 2, RLE and Z-RLE) and its
// decoder of the Atom's tape signal on one image.
#include <cstddef>
#include <cstdint>

#include "emulator/machine/csw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TapeBytes tape;
    char error[200];
    csw_parse(data, size, tape, error, sizeof error);
    return 0;
}
