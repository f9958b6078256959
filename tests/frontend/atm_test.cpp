// .atm program files: the header against the file, and what placing one
// does to memory, BASIC's pointers and the processor.
#include <string>

#include "emulator/cpu/cpu.h"
#include "emulator/frontend/atm_file.h"
#include "emulator/loaders/loaders.h"
#include "frontend_fixture.h"

namespace {
// Builds a file image: the name cut or zero-padded to 16 bytes, then three words low byte first
// (2900 becomes 00 29), 22 bytes in all before the body. The length word is written as given, not
// taken from the body, so a case can make the two disagree.
std::string atm(const std::string& name, unsigned load, unsigned exec, unsigned length, const std::string& body) {
    std::string bytes = name;
    bytes.resize(16, '\0');
    for (unsigned word : {load, exec, length}) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes + body;
}

using AtmTest = FrontendFixture;

TEST_F(AtmTest, HeadersThatDoNotFitTheFileAreRefused) {
    struct Case { const char* file; std::string bytes; const char* fault; };
    // The edges of the address space: a body of 2 bytes at FFFE ends exactly at 10000 and fits,
    // one of 3 bytes would need 10001.
    const Case cases[] = {
        {"good.atm", atm("GOOD", 0x3000, 0x3000, 3, "abc"), nullptr},
        {"longer.atm", atm("LONGER", 0x3000, 0x3000, 2, "abc"), nullptr},   // bytes after the body are ignored
        {"empty.atm", atm("EMPTY", 0x3000, 0x3000, 0, ""), nullptr},
        {"top.atm", atm("TOP", 0xFFFE, 0xFFFE, 2, "ab"), nullptr},
        {"lies.atm", atm("LIES", 0x3000, 0x3000, 4, "abc"), "the header's length is longer than the file"},
        {"wraps.atm", atm("WRAPS", 0xFFFE, 0x3000, 3, "abc"), "the body runs past FFFF"},
        {"short.atm", atm("SHORT", 0x3000, 0x3000, 0, "").substr(0, 21), "shorter than an .atm header (22 bytes)"},
        {"nothing.atm", "", "shorter than an .atm header (22 bytes)"},
    };
    // The length is a 16-bit word, so 64 KB holds the longest body a header can ask for.
    static uint8_t body[0x10000];
    for (const Case& c : cases) {
        write_file(c.file, c.bytes);
        AtmHeader header;
        bool good = atm_read(c.file, header, body);
        EXPECT_EQ(good, c.fault == nullptr) << c.file;
        if (c.fault) {
            EXPECT_EQ(std::string(load_error), std::string(c.file) + ": " + c.fault);
        }
    }
    AtmHeader header;
    EXPECT_FALSE(atm_read("absent.atm", header, body));
    EXPECT_STREQ(load_error, "absent.atm: No such file or directory");
}

TEST_F(AtmTest, HeaderFieldsAndAPrintableName) {
    // The name fills its 16 bytes, so the helper adds no zero; the parsed name must therefore
    // supply its own terminator. The unprintable 01 and 90 come back as question marks.
    std::string bytes = atm(std::string("A\x01Z\x90", 4) + std::string(12, 'X'), 0x2900, 0xC2B2, 1, "\xFF");
    AtmHeader header;
    ASSERT_EQ(atm_parse_header(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header), nullptr);
    EXPECT_STREQ(header.name, "A?Z?XXXXXXXXXXXX");   // all 16 bytes, no zero among them
    EXPECT_EQ(header.load, 0x2900);
    EXPECT_EQ(header.exec, 0xC2B2);
    EXPECT_EQ(header.length, 1);
    EXPECT_TRUE(atm_name("x/GAME.ATM"));
    EXPECT_TRUE(atm_name("g.atm"));
    // A bare extension with nothing before it does not count.
    EXPECT_FALSE(atm_name(".atm"));
    EXPECT_FALSE(atm_name("game.atm.bin"));
}

TEST_F(AtmTest, PlacingABasicProgramSetsItsPointersAndRunTypesRun) {
    static uint8_t body[] = {0x0D, 0x00, 0x0A, 0x45, 0x4E, 0x44, 0x0D, 0xFF};
    AtmHeader header{"PROG", 0x3100, ATM_BASIC_EXEC, sizeof body};
    cpu.pc = 0x1234;
    cpu.p = FLAG_D | FLAG_I;
    atm_place(header, body, false);
    for (size_t i = 0; i < sizeof body; i++) EXPECT_EQ(atom_memory[0x3100 + i], body[i]);
    EXPECT_EQ(atom_memory[0x0012], 0x31);                              // text start page
    EXPECT_EQ(atom_memory[0x000D] | atom_memory[0x000E] << 8, 0x3108);   // TOP after the end mark
    EXPECT_EQ(cpu.pc, 0x1234);
    atm_place(header, body, true);
    EXPECT_EQ(cpu.pc, 0xC2F2);
    // The start leaves RUN as a typed line at 0100, with 0005-0006 pointing to it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(atom_memory + 0x0100), 4), "RUN\r");
    EXPECT_EQ(atom_memory[0x0005] | atom_memory[0x0006] << 8, 0x0100);
    EXPECT_EQ(cpu.p, FLAG_I);
}

TEST_F(AtmTest, PlacingMachineCodeStartsItWithBasicsPromptToReturnTo) {
    static uint8_t body[] = {0xA9, 0x41, 0x20, 0xF4, 0xFF, 0x60};
    // The start address differs from the load address, so the PC checked below can only come from
    // the exec field.
    AtmHeader header{"CODE", 0x3000, 0x3002, sizeof body};
    atom_memory[0x0012] = 0x29;
    cpu.pc = 0x1234;
    atm_place(header, body, false);
    EXPECT_EQ(atom_memory[0x3005], 0x60);
    EXPECT_EQ(atom_memory[0x0012], 0x29);   // BASIC's pointers are left alone
    EXPECT_EQ(atom_memory[0x000D], 0x00);
    EXPECT_EQ(cpu.pc, 0x1234);
    atm_place(header, body, true);
    EXPECT_EQ(cpu.pc, 0x3002);
    EXPECT_EQ(cpu.sp, 0xFD);
    // RTS pulls the low byte from 01FE, the high byte from 01FF and adds one, so the address is
    // stacked as C2CE. The two bytes bring the stack pointer from FF to FD.
    EXPECT_EQ(atom_memory[0x01FF], 0xC2);   // RTS goes on at C2CF
    EXPECT_EQ(atom_memory[0x01FE], 0xCE);
}
}  // namespace
