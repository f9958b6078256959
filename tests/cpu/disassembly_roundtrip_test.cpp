// The opcode table against the assembler's 6502-family table: every defined
// row, written out in the table's own notation, must assemble with plex back
// to its opcode and operand bytes.  The two tables are written separately,
// so a wrong mnemonic, mode or operand size in either shows here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "emulator/cpu/opcode_table.h"

namespace fs = std::filesystem;

namespace {

struct Assembled {
    std::string source;
    std::string bytes;
};

// Operands are chosen so that zero-page forms get a value below 100 and
// absolute forms one above; branches name their target as a programmer
// would, 5 bytes past the instruction.
Assembled catalogue()
{
    Assembled out;
    out.source = "        .ORG #1000\n";
    unsigned pc = 0x1000;
    for (int op = 0; op < 256; op++) {
        const OpcodeInfo& row = opcode_table[op];
        if (std::strcmp(row.format, "???") == 0)
            continue;
        std::string format = row.format;
        std::string mnemonic = format.substr(0, format.find(' '));
        char text[64];
        unsigned length = 1 + row.operand_bytes;
        out.bytes += char(op);
        if (row.relative) {
            std::snprintf(text, sizeof text, "%s #%04X", mnemonic.c_str(), pc + length + 5);
            out.bytes += char(5);
        } else if (mnemonic.compare(0, 3, "BBR") == 0 || mnemonic.compare(0, 3, "BBS") == 0) {
            std::snprintf(text, sizeof text, "%s #42,#%04X", mnemonic.c_str(), pc + length + 5);
            out.bytes += "\x42\x05";
        } else if (row.operand_bytes == 2) {
            std::snprintf(text, sizeof text, row.format, 0x1234);
            out.bytes += "\x34\x12";
        } else if (row.operand_bytes == 1) {
            std::snprintf(text, sizeof text, row.format, 0x42);
            out.bytes += "\x42";
        } else {
            std::snprintf(text, sizeof text, "%s", row.format);
        }
        out.source += "        " + std::string(text) + "\n";
        pc += length;
    }
    out.source += "        .END\n";
    return out;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DisassemblyRoundTrip, EveryRowAssemblesToItsOwnBytes)
{
    const std::string plex = std::string(BIN_DIR) + "/plex";
    if (!fs::exists(plex))
        GTEST_SKIP() << "plex is not built";
#if VANDOR_BUILD == 8
    const char* options = "-65";        // the NMOS instruction set
#else
    const char* options = "-65 -x7";    // with the CMOS and Rockwell additions
#endif
    fs::path dir = fs::temp_directory_path() / ("opcode_roundtrip" + std::to_string(VANDOR_BUILD));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Assembled expected = catalogue();
    std::ofstream(dir / "table.asm") << expected.source;

    std::string command = "cd '" + dir.string() + "' && PLEXTABS='" SOURCE_DIR "/tables' '" + plex + "' " + options
                          + " -b table.asm table.bin table.lst 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output << read_file(dir / "table.lst");

    std::string got = read_file(dir / "table.bin");
    size_t i = 0;
    while (i < got.size() && i < expected.bytes.size() && got[i] == expected.bytes[i])
        i++;
    EXPECT_EQ(i, expected.bytes.size()) << "first difference at #" << std::hex << 0x1000 + i << "\n"
                                        << read_file(dir / "table.lst");
    EXPECT_EQ(got.size(), expected.bytes.size());
    fs::remove_all(dir);
}

}  // namespace
