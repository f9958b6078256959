// The SD-card interface's microcontroller on a stream of register accesses
// from the Atom (what a hostile program can send), over a scratch folder
// with a file, a subdirectory and a link to outside: pairs of bytes, the
// first's low 3 bits the register, bit 3 a read, the second the value.
// Afterwards nothing outside the card may have changed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emulator/machine/atommc.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string card, outside;

void put(const std::string& path, const char* text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    fputs(text, file);
    fclose(file);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_scratch_dir();
    char here[4096];
    if (!getcwd(here, sizeof here)) abort();
    outside = std::string(here) + "/outside.txt";
    card = std::string(here) + "/card";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (system(("rm -rf '" + card + "'").c_str()) != 0) abort();
    mkdir(card.c_str(), 0777);
    mkdir((card + "/SUB").c_str(), 0777);
    put(card + "/CODE.ATM", "code");
    put(card + "/SUB/IN.TXT", "in");
    put(outside, "outside");
    if (symlink(outside.c_str(), (card + "/LINK").c_str()) != 0) abort();
    atommc = {};
    atommc.config = 0xDF;
    if (!atommc_set_folder(card.c_str())) abort();
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint8_t reg = data[i] & 7;
        if (data[i] & 8) atommc_read(reg);
        else atommc_write(reg, data[i + 1]);
    }
    atommc_close();
    FILE* file = fopen(outside.c_str(), "rb");
    char text[16] = {};
    if (!file || fread(text, 1, sizeof text - 1, file) != 7 || std::string(text) != "outside") abort();
    fclose(file);
    struct stat info;
    if (lstat((card + "/../outside.txt").c_str(), &info) != 0) abort();
    return 0;
}
