// The picker's pattern handling: the first line is a pattern, split the DOS
// way and completed; every later line a file name matched against it.  A
// pattern without a directory is also turned into the list of the scratch
// directory, which holds a few files of every shape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "picker/picker_internal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_scratch_dir();
    for (const char* name : {"A.TXT", "b.hex", "noext", "long.name.with.dots", ".hidden", "PROG.ASM", "x.y.z"})
        fuzz_write_text(name, "x");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t end = text.find_first_of(std::string("\n\0", 2));
    std::string pattern = text.substr(0, end);
    PatternParts parts = split_pattern(pattern.c_str());
    PatternParts completed = parts;
    complete_pattern(completed);
    size_t at = end == std::string::npos ? text.size() : end + 1;
    while (at < text.size()) {
        size_t next = text.find_first_of(std::string("\n\0", 2), at);
        if (next == std::string::npos) next = text.size();
        std::string name = text.substr(at, next - at);
        dos_name_matches(parts, name.c_str());
        dos_name_matches(completed, name.c_str());
        at = next + 1;
    }
    if (completed.directory.empty()) free_picker_list(build_picker_list(completed));
    return 0;
}
