// The label table: local labels and modules, case folding, duplicates, the
// sort by first character, SET, EXPORT, misaligned labels and the limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "plex_harness.h"

namespace {

// An underscore name is stored under the module in force, noname until the first .MODULE, so both
// _loop labels coexist. Returning to "noname" makes the last .WORD pick address 0 again, giving 00
// 00 after IO's 01 00.
TEST(Labels, LocalLabelsBelongToTheirModule)
{
    PlexRun r = plex("_loop NOP\n .MODULE IO\n_loop NOP\n .WORD _loop\n .MODULE \"noname\"\n .WORD _loop\n .END\n",
                     "-65 -ll -la");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(long_label_value(r.lst, "noname._loop"), "0000");
    EXPECT_EQ(long_label_value(r.lst, "IO._loop"), "0001");
    EXPECT_EQ(intel_bytes(r.obj), "EA EA 01 00 00 00");
    EXPECT_NE(r.lst.find("0001     NL     IO._loop"), std::string::npos);
    // Hidden without -la.
    EXPECT_EQ(long_label_value(plex("_loop NOP\n .END\n", "-65 -ll").lst, "noname._loop"), "-1");
}

TEST(Labels, IgnoreCaseFoldsNamesAndModule)
{
    PlexRun r = plex("Start NOP\n .WORD START\n_loop NOP\n .WORD _LOOP\n .END\n", "-65 -i -ll -la");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(long_label_value(r.lst, "START"), "0000");
    // The default module's name is folded too, so the lookup needs NONAME. One byte of NOP and two
    // of .WORD put _loop at 3.
    EXPECT_EQ(long_label_value(r.lst, "NONAME._LOOP"), "0003");
    EXPECT_EQ(intel_bytes(r.obj), "EA 00 00 EA 03 00");
}

TEST(Labels, DuplicatesAreKeptUnlessTheStrictBitRefusesThem)
{
    const char* src = "X = 1\nX = 2\n .BYTE X\n .END\n";
    PlexRun loose = plex(src, "-65 -l");
    EXPECT_EQ(loose.status, 0);
    EXPECT_EQ(intel_bytes(loose.obj), "02");  // pass 2 EQU updates the first entry, again
    PlexRun strict = plex(src, "-65 -a4");
    EXPECT_EQ(error_lines(strict.out), (std::vector<std::string>{err("Duplicate label:", "X", 2)}));
}

TEST(Labels, SortByFirstCharacterKeepsDefinitionOrder)
{
    PlexRun r = plex("Beta NOP\nalpha NOP\nAlpha NOP\nbeta NOP\nBig NOP\n .END\n", "-65 -l");
    auto lines = split_lines(r.lst);
    auto at = std::find(lines.begin(), lines.end(), "------------------      ------------------      ------------------");
    ASSERT_NE(at, lines.end());
    // Capitals sort before small letters, so Alpha at 2 precedes alpha at 1. Three labels fill a
    // row; the other two go to the next.
    EXPECT_EQ(*(at + 1), "Alpha         0002      Beta          0000      Big           0004      ");
    EXPECT_EQ(*(at + 2), "alpha         0001      beta          0003      ");
}

TEST(Labels, SetNeedsAnExistingLabel)
{
    PlexRun r = plex("X = 1\nX .SET 2\n .BYTE X\nQ .SET 3\n .END\n", "-65 -h");
    // The failed SET of Q leaves no object, so the byte comes from the -h table. X was changed
    // from 1 to 2 before .BYTE read it.
    EXPECT_EQ(hex_table_bytes(r.lst, 1), "02");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err("label must pre-exist for SET.  Q", "", 4, "t.asm"),
                                                            err("Label must pre-exist for SET:", "Q", 4, "t.asm")}));
}

TEST(Labels, SizeChangeBetweenPassesShowsAsMisalignedLabel)
{
    // FWD is unknown when pass 1 sizes LDA, but pass 2 has its value, hex 10, and picks another
    // length. HERE then lands on a different address than pass 1 recorded.
    PlexRun r = plex(" LDA FWD\nHERE NOP\nFWD = #10\n .END\n");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kMisaligned, "HERE", 2, "t.asm")}));
    // A label on an origin line has the new origin in both passes.
    EXPECT_EQ(plex("START .ORG #1000\n NOP\n .END\n").status, 0);
}

TEST(Labels, ExportWritesTheExportFile)
{
    PlexRun r = plex("X = 5\nYY NOP\n .EXPORT X\n .EXPORT YY\n .EXPORT X \\ blank before the comment\n .END\n");
    // The blank before the comment stays part of the name, so "X " is looked up and not found
    // although X exists.
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err("No such label:", "X ", 5, "t.asm")}));
    // A run with errors writes no export file; a clean one does.
    EXPECT_FALSE(std::filesystem::exists(r.dir + "/t.exp"));
    r = plex("X = 5\nYY NOP\n .EXPORT X\n .EXPORT YY\n .EXPORT X\n .END\n");
    EXPECT_EQ(read_file(r.dir + "/t.exp"), "X                .EQU  $0005\nYY               .EQU  $0000\n");
}

TEST(Labels, TheTableHoldsTwoThousandLabels)
{
    std::string src;
    for (int i = 1; i <= 2001; i++) src += "L" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    src += " .WORD L2000,L2001\n .END\n";
    PlexRun r = plex(src, "-65 -h");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kLabelOverflow, "MaxLab=2000", 2001, "t.asm"),
                                                            err("Label must pre-exist for SET:", "L2001", 2001, "t.asm"),
                                                            err("Label not found:", "L2001", 2002)}));
    // 2000 is hex 07D0, stored low byte first; the refused L2001 assembles as zero.
    EXPECT_EQ(hex_table_bytes(r.lst, 4), "D0 07 00 00");
}

TEST(Labels, SymbolFilesPlainAndAvsym)
{
    PlexRun plain = plex("A1 NOP\n .CSEG\nB2 = #1234\n .END\n", "-65 -s");
    EXPECT_EQ(read_file(plain.dir + "/t.sym"), "A1                0000\nB2                1234\n");
    PlexRun av = plex(" .AVSYM my.sym\nA1 NOP\n .CSEG\nB2 = #1234\n .END\n");
    // The tag follows the segment in force at the definition, N before .CSEG and C after it, even
    // for an equate like B2.
    EXPECT_EQ(read_file(av.dir + "/my.sym"), "AS A1                N:0000\nAS B2                C:1234\n");
    PlexRun noted = plex(" .SYM my.sym  \\ for the debugger\nA1 NOP\n .END\n");
    // Unlike EXPORT, SYM drops the blanks before a comment from the name.
    EXPECT_EQ(read_file(noted.dir + "/my.sym"), "A1                0000\n");
}

} // namespace
