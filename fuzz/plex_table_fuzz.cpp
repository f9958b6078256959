// plex's instruction table file: the input is the table, which is read and
// then used to assemble a fixed source that touches every kind of operand
// (immediate, indexed, indirect, relative, lists, wildcards).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "fuzz/plex_runner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    plex_fuzz_init();
    setenv("PLEXTABS", fuzz_scratch_dir().c_str(), 1);
    fuzz_write_text("src.asm",
                    " .ORG #2900\n"
                    "start LDA @#41\n"
                    " LDA #1234,X\n"
                    " STA (#80),Y\n"
                    " JMP (start)\n"
                    " BNE start\n"
                    " MOV A,@R0\n"
                    " LD (IX+5),A\n"
                    " BIT 3,(HL)\n"
                    " DJNZ start\n"
                    " ADD R1,R2\n"
                    " .ADDINSTR XYZ * 12 2\n"
                    " XYZ 7\n"
                    " .BYTE 1,2\n"
                    " .WORD start\n"
                    " .END\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("plexFZ.tab", data, size);
    plex_reset();
    if (!plex_load_table("FZ")) return 0;
    PlexRunOptions options = {0x0B, 0, 0, 0xFF};
    plex_assemble("src.asm", options);
    return 0;
}
