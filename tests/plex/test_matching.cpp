// Instruction matching and every modifier operation, on a small table made
// for the purpose, plus the table settings MSFIRST, WORDADDRS and ALTWILD.
#include <gtest/gtest.h>

#include "plex_harness.h"

namespace {

// After the quoted title, a row gives the mnemonic, the operand pattern, the opcode in hex and the
// instruction length in bytes, then optionally an operation, a class, a shift and a mask. Row
// order matters because the first row that matches is taken: ORD lists @* before * and turns @5
// into 06 05, while DRO has the two reversed, so * swallows the @ and the expression fails. Moving
// a row can therefore change the expected bytes below.
const char* const test_table = R"("Test table."
; rows of one mnemonic go from the specific to the general
PAT (*),Y 01 2
PAT (*) 02 2
PAT *,X 03 2
PAT #* 04 2
PAT "" 05 1
ORD @* 06 2
ORD * 07 2
DRO * 08 2
DRO @* 09 2
REL * 10 2 R1
RL2 * 11 3 R2
JMP * 20 2 JM
JTP * 21 2 JT
ZPG * AD 3 ZP
STZ *,X 9E 3 ZP
STZ * 9C 3 ZP
MZ * C5 3 MZ
MZD * D5 3 MZ
MZO * 35 3 MZ
SWP * 30 3 SW
CR *,* 31 3 CR
R3 *,*,* 32 4 3R
A3 *,*,* 33 4 3A
CO *,* 34 3 CO
CS2 *,* 35 3 CS
CS3 *,* 36 4 CS
CN *,* 37 2 CN
C5 *,* 38 2 C5
MB *,*,* 40 3 MB
MB *,* 40 2 MB
ZB *,* 00 3 ZB
ZB * 0000 2 ZB
SU * 50 1 SU
T1 *,* 0000 2 T1 1 4 F0
T2 *,* 00 3 T2
T2 * 00 1 T2
T3 *,* 00 3 T3
T4 *,* 0000 2 T4
TA *,* 0000 2 TA 1 3 38
TD *,* 0000 2 TD 1 7 380
SHF * 60 2 NO 1 2 3
NO * 61 2 NO
XX * 62 2 XY
CLS "" 70 1 NO 2
TRI "" 123 2
EIG "" 12345678 4
lower "" 99 1
1DIGIT "" 99 1
BRK [*] 71 2
NW *,X 41 2
NW 5 40 2
OFF "" 73 1 NO,1
BRK *[*] 72 3 CO
)";

struct MatchCase {
    const char* line;
    const char* bytes;
    std::vector<std::string> errors;  // error lines of the statement, on line 3
    // A case with its own options replaces this string whole, so it has to repeat -tT, which loads
    // plexT.tab.
    const char* args = "-tT";
};

std::vector<std::string> none;

TEST(Matching, PatternsAndModifierOperations)
{
    // Statements assemble at #1000 with ADDR as #12 and lo as #34. Relative distances count from
    // the end of the instruction: REL is two bytes long, so #1081 gives #1081 - #1002 = 7F, #0F82
    // gives 80, and #1082 is one too far and leaves a zero argument. Other operations merge
    // arguments into the opcode: T1 3,1 gives 3 << 4 | 1 = 31, TD #7F,3 gives 3 << 7 | 7F = 01FF,
    // stored low byte first, and SU 3 gives 50 - 3 = 4D.
    const MatchCase cases[] = {
        {" PAT (ADDR),Y", "01 12", none},
        {" PAT (ADDR)", "02 12", none},
        {" PAT ADDR+1,X", "03 13", none},
        {" PAT addr,x", "03 00", {err("Label not found:", "addr", 3)}},
        {" PAT ADDR,x", "03 12", none},
        {" PAT #lo", "04 34", none},
        {" PAT", "05", none},
        {" PAT 1", "", {err(kUnknownArgument, "1", 3, "t.asm")}},
        {" PAX 1", "", {err(kUnknownInstruction, "PAX", 3, "t.asm")}},
        {" ORD @5", "06 05", none},
        {" DRO @5", "08 05", {err("Unknown token:", "@", 3), err("Unknown token.   ", "", 3)}},
        {" BRK [5]", "71 05", none},
        {" BRK 1[2]", "72 01 02", none},
        {" REL #1082", "10 00", {err("Range of relative branch exceeded.", "", 3)}},
        {" REL #1081", "10 7F", none},
        {" REL #0F82", "10 80", none},
        {" RL2 #0F00", "11 FD FE", none},
        {" JMP #1234", "60 34", none},
        {" JMP #1834", "20 34", {err("Branch off of current 2K page.", "", 3)}, "-tT -a10"},
        {" JMP #1834", "20 34", none},
        {" JTP #1034", "21 34", none},
        {" JTP #1134", "21 34", {err("Branch off of current page.", "", 3)}},
        {" ZPG #FF", "A5 FF", none},
        {" ZPG #100", "AD 00 01", none},
        {" STZ #12", "64 12", none},
        {" STZ #12,X", "74 12", none},
        {" MZ #12", "B5 12", none},
        {" MZD #12", "E5 12", none},
        {" MZO #12", "15 12", none},
        {" MZ #1234", "C5 12 34", none},
        {" SWP #1234", "30 12 34", none},
        {" CR #12,#1010", "31 12 0D", none},
        {" CR #12,#2000", "31 00 00", {err("Range of relative branch exceeded.", "", 3)}},
        {" R3 #12,#34,#1010", "32 12 34 0C", none},
        {" R3 #12,#34,#2000", "32 00 00 00", {err("range of relative branch exceeded.", "", 3)}},
        {" A3 1,2,3", "33 01 02 03", none},
        {" CO #12,#34", "34 12 34", none},
        {" CS2 #12,#34", "35 34 12", none},
        {" CS3 #1234,#56", "36 12 34 56", none},
        {" CN #5,#6", "37 65", none},
        {" C5 #5,#6", "38 56", none},
        {" MB 3,#44", "46 44", none},
        {" MB 3,#44,#1010", "46 44 0D", none},
        {" MB 3,#44,#2000", "46 00 00", {err("Range of relative branch exceeded.", "", 3)}},
        {" ZB 5", "00 28", none},
        {" ZB 5,#12", "00 12 28", none},
        {" SU 3", "4D", none},
        {" SU 24", "38", {err("Range of argument exceeded.", "24", 3)}},
        {" T1 3,1", "31 00", none},
        {" T1 16,2", "00 00", {err("Range of argument exceeded.", "16", 3), err("Range of argument exceeded.", "2", 3)}},
        {" T2 #1234,5", "05 12 34", none},
        {" T2 7", "07", none},
        {" T3 5,#1234", "05 12 34", none},
        {" T4 3,2", "83 00", none},
        {" TA 5,7", "38 05", none},
        {" TD #7F,3", "FF 01", none},
        {" TD #80,0", "00 00", {err("Range of argument exceeded.", "#80", 3)}},
        {" SHF 1", "60 07", none},
        {" XX #1234", "62 34", none},
        {" CLS", "", {err(kUnknownInstruction, "CLS", 3, "t.asm")}},
        {" CLS", "70", none, "-tT -x2"},
        // A row without wildcard still reads the text an earlier row took.
        {" NW 5", "40 05", none},
        // The modifier word ends after its letters and digits; the class follows.
        {" OFF", "", {err(kUnknownInstruction, "OFF", 3, "t.asm")}},
        {" TRI", "23 00", none},
        {" EIG", "78 56 34 12", none},
        {" LOWER", "", {err(kUnknownInstruction, "LOWER", 3, "t.asm")}},
        {" NO #1FF", "61 FF", {err("Unused data in MS byte of argument.", "1", 3, "t.asm")}, "-tT -a2"},
        {" NO -1", "61 FF", none, "-tT -a2"},
        {" NO #1000000", "61 00", none, "-tT -a2"},
        {" NO #1FF", "61 FF", none},
        {" .ADDINSTR NEW \"\" 99 1\n NEW", "99", none},
    };
    for (const MatchCase& c : cases) {
        std::string src = "ADDR = #12\nlo = #34\n .ORG #1000\n" + std::string(c.line) + "\n .END\n";
        // Errors are expected on line 4 for the statement itself.
        PlexRun r = plex(src, std::string(c.args) + " -h", {{"plexT.tab", test_table}});
        std::vector<std::string> expected;
        for (std::string e : c.errors) {
            size_t at = e.find("Line 0003");
            if (at != std::string::npos) e.replace(at, 9, "Line 0004");
            expected.push_back(e);
        }
        // A run with errors writes no object, so -h is passed above to have the bytes in the
        // listing's hex table too.
        EXPECT_EQ(emitted(r, c.bytes), c.bytes) << c.line << "\n" << r.out;
        EXPECT_EQ(error_lines(r.out), expected) << c.line;
        EXPECT_EQ(r.status, expected.empty() ? 0 : 1) << c.line;
    }
}

TEST(Matching, TableSettings)
{
    struct SettingCase {
        const char* table;
        const char* source;
        const char* bytes;
    };
    // CB40 comes out low byte first unless .MSFIRST is set, and a character stuck to the end of
    // that word does not stop it from working. The character after .ALTWILD becomes the wildcard;
    // with a blank or nothing there it is @, which leaves * free to be matched literally, as in
    // LDI *5.
    const SettingCase cases[] = {
        {"\"M\"\n.MSFIRST\nLD2 \"\" CB40 2\n", " LD2\n", "CB 40"},
        {"\"M\"\n.MSFIRSTX\nLD2 \"\" CB40 2\n", " LD2\n", "CB 40"},
        {"\"M\"\nLD2 \"\" CB40 2\n", " LD2\n", "40 CB"},
        {"\"A\"\n.ALTWILD\nLDI *@ 11 2\n", " LDI *5\n", "11 05"},
        {"\"A\"\n.ALTWILD#\nLDI (#) 12 2\n", " LDI (5)\n", "12 05"},
        {"\"A\"\n.ALTWILD \nLDI (@) 12 2\n", " LDI (5)\n", "12 05"},
        // The last row has no line feed and still counts.
        {"\"A\"\nLDI * 13 2", " LDI 5\n", "13 05"},
    };
    for (const SettingCase& c : cases) {
        PlexRun r = plex(std::string(c.source) + " .END\n", "-tX", {{"plexX.tab", c.table}});
        EXPECT_EQ(intel_bytes(r.obj), c.bytes) << c.table;
        EXPECT_EQ(r.status, 0) << c.table << r.out;
    }
}

TEST(Matching, WordAddressesCountTheLocationInWords)
{
    // WD fills one whole word and WB only half of one, so both the plain count and the rounding up
    // are exercised.
    const char* table = "\"W\"\n.WORDADDRS\nWD \"\" 3412 2\nWB * 77 1\n";
    PlexRun r = plex(" .ORG #10\n WD\nSECOND WD\n WB\nODD WD\n .END\n", "-tW -ll", {{"plexW.tab", table}});
    EXPECT_EQ(r.status, 0) << r.out;
    // The origin #10 is itself a word address, and the first WD takes one word, hence #11 although
    // two bytes were written.
    EXPECT_EQ(long_label_value(r.lst, "SECOND"), "0011");
    // A one-byte statement still takes a whole word.
    EXPECT_EQ(long_label_value(r.lst, "ODD"), "0013");
    // The record carries byte addresses: word #10 becomes #0020. Its eight bytes are 12 34 twice,
    // then 77 with a 00 that pads WB to a word, then 12 34 again.
    EXPECT_NE(r.obj.find(":080020001234123477001234"), std::string::npos) << r.obj;
}

TEST(Matching, ASecondTableReplacesTheFirst)
{
    // Both tables are loaded in option order; PAT exists only in the first and LD2 only in the
    // second, so a single error for PAT shows that the rows were replaced and not merged.
    PlexRun r = plex(" PAT\n LD2\n .END\n", "-tT -tM", {{"plexT.tab", test_table}, {"plexM.tab", "\"M\"\nLD2 \"\" CB40 2\n"}});
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kUnknownInstruction, "PAT", 1, "t.asm")}));
    // The title printed at the start of the output has to come from the second table as well.
    EXPECT_EQ(r.out.substr(0, 2), "M ");
    // Nor does the first table's byte order outlive it.
    PlexRun order = plex(" LD2\n .END\n", "-tM -tL",
                         {{"plexM.tab", "\"M\"\n.MSFIRST\nLD2 \"\" CB40 2\n"}, {"plexL.tab", "\"L\"\nLD2 \"\" CB40 2\n"}});
    // With .MSFIRST carried over from plexM.tab this would read CB 40.
    EXPECT_EQ(intel_bytes(order.obj), "40 CB") << order.out;
}

TEST(Matching, TableLimitsAndMissingTable)
{
    std::string big = "\"Big\"\n";
    // 600 rows are exactly what the table can hold; the title line does not count towards them.
    for (int i = 0; i < 600; i++) big += "OP" + std::to_string(i) + " \"\" 00 1\n";
    PlexRun full = plex(" .END\n", "-tB", {{"plexB.tab", big}});
    EXPECT_EQ(full.status, 0) << full.out;
    // A comment line does use up a row, so this one makes 601. Exceeding the limit ends with
    // status 4, whereas a table that cannot be opened ends with 3.
    PlexRun over = plex(" .END\n", "-tB", {{"plexB.tab", big + "; one comment too many\n"}});
    EXPECT_EQ(over.status, 4);
    EXPECT_EQ(over.out, "plex: Max number of instructions exceeded\n");
    PlexRun missing = plex(" .END\n", "-tZZ");
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.out, "plex: plexZZ.tab: No such file or directory\nplex: table file open error on plexZZ.tab\n");
}

TEST(Matching, NoTableMakesEveryInstructionUnknown)
{
    // Running without a table option is no failure to start: the source is still read, and the
    // instruction is reported like any other unknown one.
    PlexRun r = plex(" NOP\n .END\n", "");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kUnknownInstruction, "NOP", 1, "t.asm")}));
}

} // namespace
