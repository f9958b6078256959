// Scratch directory, input files and a quiet standard output for the
// fuzz targets.
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The first call makes a unique directory the working directory, so relative names passed to the
// write helpers land there; a failed setup step or write aborts the process.
const std::string& fuzz_scratch_dir()
{
    static std::string dir;
    if (dir.empty()) {
        // The runner puts scratch directories where it can remove them.
        const char* base = getenv("FUZZ_SCRATCH");
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vandor_fuzz_XXXXXX";
        if (!mkdtemp(pattern.data())) {
            perror("mkdtemp");
            abort();
        }
        dir = pattern;
        if (chdir(dir.c_str()) != 0) abort();
        if (!freopen("/dev/null", "w", stdout)) abort();
    }
    return dir;
}

void fuzz_write_file(const char* name, const uint8_t* data, size_t size)
{
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    // With size 0 the write is skipped and an empty file remains.
    if (size && fwrite(data, 1, size, f) != size) abort();
    if (fclose(f) != 0) abort();
}

void fuzz_write_text(const char* name, const std::string& text)
{
    fuzz_write_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool fuzz_is_artifact(const char* name)
{
    const char* dir = getenv("FUZZ_ARTIFACTS");
    if (!dir || !*dir) return false;
    size_t n = strlen(dir);
    // For a directory "art", "art/x" passes, while "art2/x" fails the slash test and "art/../x"
    // the last one.
    return strncmp(name, dir, n) == 0 && name[n] == '/' && !strstr(name + n, "/..");
}
