// plex's expression evaluator on one operand text, with a few labels
// defined, in either pass and with the strict checks the first bytes pick.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assembler/plex.h"
#include "fuzz/plex_runner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    plex_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Operands come from source lines, which hold at most 256 bytes; a
    // macro expansion may reach the work buffers' size.
    if (size < 2 || size - 2 >= TEXT_SIZE) return -1;
    char text[TEXT_SIZE];
    memcpy(text, data + 2, size - 2);
    text[size - 2] = 0;
    plex_reset();
    opt.ignore_case = data[0] & 4;
    label_define("START", 0x2900);
    label_define("_local", -1);
    label_define("big", 0x7FFFFFFF);
    run.pass = (data[0] & 1) ? 2 : 1;
    run.stmt_is_instruction = (data[0] >> 1) & 1;
    run.stmt_lc = 0x1234;
    opt.strict = data[1];
    evaluate(text);
    return 0;
}
