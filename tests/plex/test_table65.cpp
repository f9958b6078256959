// The 6502-family table: every opcode of the disassembler's notation
// assembles back to its bytes, the bytes of a catalogue agree with
// independent assemblers, and zero page is chosen only where it exists.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdio>
#include <sstream>

#include "plex_harness.h"

namespace {

// The R65C02 opcode map as the disassembler names it: mnemonic and mode,
// row = high digit, column = low digit.
const char* const opcode_map[16] = {
    "BRK|ORA (zp,X)|???|???|TSB zp|ORA zp|ASL zp|RMB0 zp|PHP|ORA imm|ASL A|???|TSB abs|ORA abs|ASL abs|BBR0 zp+rel",
    "BPL rel|ORA (zp),Y|ORA (zp)|???|TRB zp|ORA zp,X|ASL zp,X|RMB1 zp|CLC|ORA abs,Y|INC A|???|TRB abs|ORA abs,X|ASL abs,X|BBR1 zp+rel",
    "JSR abs|AND (zp,X)|???|???|BIT zp|AND zp|ROL zp|RMB2 zp|PLP|AND imm|ROL A|???|BIT abs|AND abs|ROL abs|BBR2 zp+rel",
    "BMI rel|AND (zp),Y|AND (zp)|???|BIT zp,X|AND zp,X|ROL zp,X|RMB3 zp|SEC|AND abs,Y|DEC A|???|BIT abs,X|AND abs,X|ROL abs,X|BBR3 zp+rel",
    "RTI|EOR (zp,X)|???|???|???|EOR zp|LSR zp|RMB4 zp|PHA|EOR imm|LSR A|???|JMP abs|EOR abs|LSR abs|BBR4 zp+rel",
    "BVC rel|EOR (zp),Y|EOR (zp)|???|???|EOR zp,X|LSR zp,X|RMB5 zp|CLI|EOR abs,Y|PHY|???|???|EOR abs,X|LSR abs,X|BBR5 zp+rel",
    "RTS|ADC (zp,X)|???|???|STZ zp|ADC zp|ROR zp|RMB6 zp|PLA|ADC imm|ROR A|???|JMP (abs)|ADC abs|ROR abs|BBR6 zp+rel",
    "BVS rel|ADC (zp),Y|ADC (zp)|???|STZ zp,X|ADC zp,X|ROR zp,X|RMB7 zp|SEI|ADC abs,Y|PLY|???|JMP (abs,X)|ADC abs,X|ROR abs,X|BBR7 zp+rel",
    "BRA rel|STA (zp,X)|???|???|STY zp|STA zp|STX zp|SMB0 zp|DEY|BIT imm|TXA|???|STY abs|STA abs|STX abs|BBS0 zp+rel",
    "BCC rel|STA (zp),Y|STA (zp)|???|STY zp,X|STA zp,X|STX zp,Y|SMB1 zp|TYA|STA abs,Y|TXS|???|STZ abs|STA abs,X|STZ abs,X|BBS1 zp+rel",
    "LDY imm|LDA (zp,X)|LDX imm|???|LDY zp|LDA zp|LDX zp|SMB2 zp|TAY|LDA imm|TAX|???|LDY abs|LDA abs|LDX abs|BBS2 zp+rel",
    "BCS rel|LDA (zp),Y|LDA (zp)|???|LDY zp,X|LDA zp,X|LDX zp,Y|SMB3 zp|CLV|LDA abs,Y|TSX|???|LDY abs,X|LDA abs,X|LDX abs,Y|BBS3 zp+rel",
    "CPY imm|CMP (zp,X)|???|???|CPY zp|CMP zp|DEC zp|SMB4 zp|INY|CMP imm|DEX|???|CPY abs|CMP abs|DEC abs|BBS4 zp+rel",
    "BNE rel|CMP (zp),Y|CMP (zp)|???|???|CMP zp,X|DEC zp,X|SMB5 zp|CLD|CMP abs,Y|PHX|???|???|CMP abs,X|DEC abs,X|BBS5 zp+rel",
    "CPX imm|SBC (zp,X)|???|???|CPX zp|SBC zp|INC zp|SMB6 zp|INX|SBC imm|NOP|???|CPX abs|SBC abs|INC abs|BBS6 zp+rel",
    "BEQ rel|SBC (zp),Y|SBC (zp)|???|???|SBC zp,X|INC zp,X|SMB7 zp|SED|SBC abs,Y|PLX|???|???|SBC abs,X|INC abs,X|BBS7 zp+rel"
};

// Links a mode name in the opcode map to the way its operand is written. The name has to equal the
// text after the first blank of a map cell exactly; a cell without a blank is looked up as imp.
struct Mode {
    const char* name;
    const char* format;       // operand as the disassembler prints it
    // Operand bytes only, without the opcode; the test uses it to choose the value, to list the
    // expected bytes and to advance the address.
    int bytes;
};

// The format gets one value at most, even for zp+rel, where a single word holds the zero-page
// address in its low byte and the displacement in its high byte. Formats without a conversion
// simply ignore the value passed to them.
const Mode modes[] = {
    {"imp", "", 0},           {"A", " A", 0},           {"imm", " @#%02X", 1},
    {"zp", " #%02X", 1},       {"zp,X", " #%02X,X", 1},   {"zp,Y", " #%02X,Y", 1},
    {"abs", " #%04X", 2},      {"abs,X", " #%04X,X", 2},  {"abs,Y", " #%04X,Y", 2},
    {"(zp,X)", " (#%02X,X)", 1}, {"(zp),Y", " (#%02X),Y", 1}, {"(zp)", " (#%02X)", 1},
    {"(abs)", " (#%04X)", 2},  {"(abs,X)", " (#%04X,X)", 2}, {"rel", " #%02X", 1},
    {"zp+rel", " #%04X", 2},
};

std::vector<std::string> cells(const std::string& row)
{
    std::vector<std::string> out;
    std::stringstream s(row);
    std::string cell;
    while (std::getline(s, cell, '|')) out.push_back(cell);
    return out;
}

// Produces the spaced form the tests compare with, such as "A9 41", without a trailing blank. The
// buffer fits two digits and the terminator, so values have to stay within 0 to FF.
std::string hex_bytes(const std::vector<int>& bytes)
{
    std::string s;
    char b[4];
    for (int v : bytes) {
        snprintf(b, sizeof b, "%02X", v);
        if (!s.empty()) s += ' ';
        s += b;
    }
    return s;
}

TEST(Table65, EveryDisassembledOpcodeAssemblesBack)
{
    std::string src = " .ORG #3000\n";
    std::vector<int> expected;
    // Mirrors the assembler's location counter and has to start at the .ORG above, because the
    // branch targets are computed from it.
    unsigned address = 0x3000;
    int count = 0;
    for (int op = 0; op < 256; op++) {
        // The high digit picks the row and the low digit the column: opcode 6C is row 6, column C,
        // JMP (abs).
        std::string cell = cells(opcode_map[op >> 4])[static_cast<size_t>(op & 15)];
        if (cell == "???") continue;
        size_t sp = cell.find(' ');
        std::string mnemonic = cell.substr(0, sp), mode = sp == std::string::npos ? "imp" : cell.substr(sp + 1);
        const Mode* m = nullptr;
        for (const Mode& x : modes)
            if (mode == x.name) m = &x;
        ASSERT_NE(m, nullptr) << cell;
        // Operand values: a zero-page cell below 256, an absolute one above it,
        // branch displacements forwards and backwards.
        unsigned v = m->bytes == 1 ? 0x41 : 0x1234;
        // Bit 5 differs between neighbouring branch rows, so BPL (10) jumps forwards by 10 and BMI
        // (30) backwards with F0.
        if (mode == "rel") v = (op & 0x20) ? 0xF0 : 0x10;
        // Zero-page address 12 and displacement 05, written as one word #0512 and expected as 12
        // 05.
        if (mode == "zp+rel") v = 0x0512;
        char text[64];
        snprintf(text, sizeof text, m->format, v);
        std::string line = " " + mnemonic + text;
        if (mode == "rel") {
            // The disassembler shows the target after the displacement; that is what reassembles.
            unsigned target = v < 0x80 ? address + 2 + v : address + 2 + v - 0x100;
            snprintf(text, sizeof text, " #%04X", target & 0xFFFF);
            line = " " + mnemonic + text;
        }
        src += line + "\n";
        expected.push_back(op);
        // Operand bytes go low byte first, so #1234 is expected as 34 12.
        if (m->bytes >= 1) expected.push_back(static_cast<int>(v & 0xFF));
        if (m->bytes == 2) expected.push_back(static_cast<int>(v >> 8));
        address += 1 + static_cast<unsigned>(m->bytes);
        count++;
    }
    src += " .END\n";
    EXPECT_EQ(count, 210);
    // -x7 admits the instruction classes beyond the basic set; without it PHX or RMB0 would be
    // unknown. -o10 sets a record limit, so the bytes are gathered from many records.
    PlexRun r = plex(src, "-65 -x7 -o10");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), hex_bytes(expected));
}

TEST(Table65, CatalogueMatchesIndependentAssemblers)
{
    std::string asm_text = read_file(TESTS_DIR "/fixtures/catalogue65.asm");
    std::string expected;
    // Lines that start with a semicolon are comments in the fixture; the others are joined with
    // single blanks to match the form intel_bytes returns.
    for (const std::string& l : split_lines(read_file(TESTS_DIR "/fixtures/catalogue65.hex")))
        if (!l.empty() && l[0] != ';') expected += (expected.empty() ? "" : " ") + l;
    PlexRun r = plex(asm_text, "-65 -x7");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), expected);
}

// A whole program rather than one opcode at a time: the directives, macros,
// modules and left-to-right expressions must come out as 64tass's bytes.
TEST(Table65, ProgramMatchesIndependentAssembler)
{
    std::string expected;
    for (const std::string& l : split_lines(read_file(TESTS_DIR "/fixtures/demo65.hex")))
        if (!l.empty() && l[0] != ';') expected += (expected.empty() ? "" : " ") + l;
    // The include file is handed over separately so that the run finds it under the name
    // demo65.inc.
    PlexRun r = plex(read_file(TESTS_DIR "/fixtures/demo65.asm"), "-65",
                     {{"demo65.inc", read_file(TESTS_DIR "/fixtures/demo65.inc")}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), expected);
}

struct Case65 {
    const char* line;
    const char* args;
    // Also filled in for failing cases, where it describes the hex table and not the object.
    const char* bytes;
    int status;
};

TEST(Table65, AddressingModeChoicesAndInstructionClasses)
{
    // Zero page is used only where the opcode exists: LDX #12,Y becomes B6 12, but LDA #12,Y needs
    // the absolute B9 12 00, and so does JMP #12 with 4C. T is defined at #2000. BBS3 is three
    // bytes long, so T+#82 gives #2082 - #2003 = 7F, and T+#83 is one too far, which clears both
    // operand bytes. RMB3 is refused under -x3 but accepted under plain -x.
    const Case65 cases[] = {
        {" LDA @65", "-65", "A9 41", 0},
        {" LDA @'A'", "-65", "A9 41", 0},
        {" LDA #FF", "-65", "A5 FF", 0},
        {" LDA #100", "-65", "AD 00 01", 0},
        {" LDA #12,Y", "-65", "B9 12 00", 0},
        {" LDA #12,X", "-65", "B5 12", 0},
        {" LDX #12,Y", "-65", "B6 12", 0},
        {" STX #12,Y", "-65", "96 12", 0},
        {" STA #12,Y", "-65", "99 12 00", 0},
        {" JMP #12", "-65", "4C 12 00", 0},
        {" JSR #12", "-65", "20 12 00", 0},
        {" STZ #12", "-65 -x3", "64 12", 0},
        {" STZ #1234,X", "-65 -x3", "9E 34 12", 0},
        {" ASL", "-65", "0A", 0},
        {" asl a", "-65", "0A", 0},
        {" lda (lo),y", "-65", "B1 34", 0},
        {" PHX", "-65", "", 1},
        {" PHX", "-65 -x3", "DA", 0},
        {" RMB3 #41", "-65 -x3", "", 1},
        {" RMB3 #41", "-65 -x", "37 41", 0},
        {" SMB3 #41", "-65 -x7", "B7 41", 0},
        {"T BBR3 #41,T", "-65 -x7", "3F 41 FD", 0},
        {"T BBS3 #41,T+#82", "-65 -x7", "BF 41 7F", 0},
        {"T BBS3 #41,T+#83", "-65 -x7", "BF 00 00", 1},
        {"T BNE T", "-65", "D0 FE", 0},
        {"T BNE T+#82", "-65", "D0 00", 1},
        {" LDA (#41)", "-65 -x3", "B2 41", 0},
        {" JMP (#1234,X)", "-65 -x3", "7C 34 12", 0},
    };
    for (const Case65& c : cases) {
        // A run with errors writes no object: its bytes are read from the hex table.
        PlexRun r = plex("lo = #34\n .ORG #2000\n" + std::string(c.line) + "\n .END\n", std::string(c.args) + " -h");
        if (c.status == 0) EXPECT_EQ(intel_bytes(r.obj), c.bytes) << c.line << " " << c.args;
        else EXPECT_EQ(r.obj, "") << c.line << " " << c.args;
        // Two digits and a blank per byte, with no blank after the last: "A9 41" has 5 characters,
        // and (5 + 1) / 3 = 2. An empty string means no bytes at all.
        size_t n = c.bytes[0] ? (strlen(c.bytes) + 1) / 3 : 0;
        EXPECT_EQ(hex_table_bytes(r.lst, n), c.bytes) << c.line << " " << c.args;
        EXPECT_EQ(r.status, c.status) << c.line << " " << c.args << r.out;
    }
}

} // namespace
