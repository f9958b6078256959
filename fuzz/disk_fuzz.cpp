// The disk controller driven by a sequence of register accesses over image
// files, as the Atom's disk routines would make them.  Byte 0 is the size
// of drive 0's image in sectors, byte 1 chooses how the drives are bound
// (drive 1 too, drive 0 read-only, drive 0 empty); then every pair of
// bytes is one access: kind and value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "emulator/machine/disk.h"
#include "fuzz/emulator_setup.h"
#include "fuzz/fuzz_support.h"

namespace {

FILE* make_image(const char* name, size_t sectors, bool read_only)
{
    std::vector<uint8_t> bytes(sectors * 256);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    fuzz_write_file(name, bytes.data(), bytes.size());
    return fopen(name, read_only ? "rb" : "r+b");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    emulator_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return -1;
    emulator_fuzz_reset();
    uint8_t binding = data[1];
    if (!(binding & 4)) disk_bind_image(0, make_image("disk0.img", data[0], binding & 2));
    if (binding & 1) disk_bind_image(1, make_image("disk1.img", 40, false));
    for (size_t i = 2; i + 1 < size; i += 2) {
        uint8_t value = data[i + 1];
        switch (data[i] & 7) {
        case 0: disk_register_write(0, value); break;
        case 1: disk_register_write(1, value); break;
        case 2: disk_register_write(2 + (value & 1) * 2, value); break;
        case 3: disk_register_write(4, value); break;
        case 4: disk_register_read(value & 7); break;
        case 5: disk_register_read(1); break;
        case 6: disk_register_read(4); break;
        case 7: {
            // The disk dialog replaces an image while the controller may be mid-transfer.
            int drive = value & 1;
            FILE* image = (value & 2) ? nullptr : make_image(drive ? "disk1.img" : "disk0.img", value >> 2, value & 4);
            disk_bind_image(drive, image);
            break;
        }
        }
    }
    disk_close_images();
    return 0;
}
