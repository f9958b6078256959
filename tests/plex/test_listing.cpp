// The listing: statement lines with their columns and nesting marks, the
// continuation of long statements, skipped lines, page headers, the label
// and hex tables at the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "plex_harness.h"

namespace {

// Strings already n long or longer come back whole, so a long name widens its column instead of
// being cut.
std::string pad(const std::string& s, size_t n)
{
    return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
}

// One entry of the short label table.
std::string entry(const std::string& name, const std::string& value)
{
    // With a four-digit value an entry is 13+1+4+6 = 24 characters, the width the row checks below
    // build on.
    return pad(name, 13) + " " + value + "      ";
}

bool has_line(const std::string& lst, const std::string& line)
{
    auto lines = split_lines(lst);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Listing, StatementLines)
{
    std::string src;
    for (int i = 1; i < 12; i++) src += i == 1 ? " .ORG #1000\n" : "\n";
    src += " LDA @5\n .TEXT \"ABCDEFGH\"\n .IF 0\n NOP\n .ENDIF\n NOP ; NOP\n FOO\n .WORD NONE\n .END\n";
    PlexRun r = plex(src);
    EXPECT_TRUE(has_line(r.lst, "0012   1000 A9 05        LDA @5")) << r.lst;
    // A listing line holds six bytes; the eight-byte string leaves 47 48 for a second line at
    // 1002+6 = 1008.
    EXPECT_TRUE(has_line(r.lst, "0013   1002 414243444546  .TEXT \"ABCDEFGH\""));
    EXPECT_TRUE(has_line(r.lst, "0013   1008 4748"));
    // Skipping is marked with ~, from the .IF 0 itself up to but not including .ENDIF, and the
    // location stays at 100A.
    EXPECT_TRUE(has_line(r.lst, "0014   100A~             .IF 0"));
    EXPECT_TRUE(has_line(r.lst, "0015   100A~             NOP"));
    EXPECT_TRUE(has_line(r.lst, "0016   100A              .ENDIF"));
    EXPECT_TRUE(has_line(r.lst, "0017   100A EA           NOP ; NOP"));
    // The second statement of a source line gets its own listing line, with its bytes but no
    // repeated text.
    EXPECT_TRUE(has_line(r.lst, "0017   100B EA          "));
    // Errors of the operand come before the statement's line, the statement's
    // own error after it.
    auto lines = split_lines(r.lst);
    auto e = std::find(lines.begin(), lines.end(), err(kUnknownInstruction, "FOO", 18, "t.asm"));
    ASSERT_NE(e, lines.end());
    EXPECT_EQ(*(e - 1), "0018   100C              FOO");
    EXPECT_EQ(*(e + 1), err("Label not found:", "NONE", 19));
    EXPECT_EQ(*(e + 2), "0019   100C 00 00        .WORD NONE");
    EXPECT_EQ(lines.back(), "plex: Number of errors = 2");
}

TEST(Listing, IncludeDepthMarks)
{
    std::string inc;
    for (int i = 1; i < 7; i++) inc += "\n";
    inc += " .ORG #40\n .INCLUDE deeper.asm\n";
    PlexRun r = plex(" .INCLUDE inc.asm\n .END\n", "-65", {{"inc.asm", inc}, {"deeper.asm", " NOP\n .INCLUDE deepest.asm\n"}, {"deepest.asm", " .INCLUDE last.asm\n"}, {"last.asm", " NOP\n"}});
    EXPECT_TRUE(has_line(r.lst, "0007+  0040              .ORG #40")) << r.lst;
    EXPECT_TRUE(has_line(r.lst, "0001++ 0040 EA           NOP"));
    // This NOP is in last.asm, four includes deep, yet shows three plus signs: the marks fill the
    // gap before the address and stop there.
    EXPECT_TRUE(has_line(r.lst, "0001+++0041 EA           NOP"));
    EXPECT_TRUE(has_line(r.lst, "0002   0042              .END"));
}

TEST(Listing, CodesListAndQuiet)
{
    PlexRun r = plex(" .NOCODES\n NOP\n .CODES\n NOP\n .NOLIST\n NOP\n .LIST\n NOP\n .END\n");
    EXPECT_TRUE(has_line(r.lst, " NOP"));
    EXPECT_TRUE(has_line(r.lst, "0004   0001 EA           NOP"));
    // NOLIST hides the statement but still assembles it: the next NOP shown is at 0003.
    EXPECT_FALSE(has_line(r.lst, "0006   0002 EA           NOP"));
    EXPECT_TRUE(has_line(r.lst, "0008   0003 EA           NOP"));

    // A last line without a line feed still ends its listing line.
    EXPECT_TRUE(has_line(plex(" .NOCODES\n NOP").lst, " NOP"));

    EXPECT_EQ(plex(" NOP\n .END\n", "-65 -q").lst, "");
    // LIST switches a quiet run on again from its own line, and the closing error count then
    // appears too.
    EXPECT_EQ(plex(" NOP\n .LIST\n NOP\n .END\n", "-65 -q").lst,
              "0002   0001              .LIST\n0003   0001 EA           NOP\n0004   0002              .END\n"
              "plex: Number of errors = 0\n");
}

TEST(Listing, PageHeaders)
{
    PlexRun r = plex(" NOP\n NOP\n .END\n", "-65 -p5");
    // Form feed line, heading, title and blank line use four of the five lines, leaving one per
    // page for a statement.
    const std::string header = "\f\n" + pad("R65C02 Assembler.       ", 30) + "    " + pad("t.asm", 30) + "   page ";
    const std::string title = "\nQuorvane Incorporated.   \n\n";
    // Every line that fills a page of five starts the next one, the last line included.
    std::string expected = header + "1" + title + "0001   0000 EA           NOP\n" + header + "2" + title +
                           "0002   0001 EA           NOP\n" + header + "3" + title + "0003   0002              .END\n" +
                           header + "4" + title + "plex: Number of errors = 0\n" + header + "5" + title;
    // Comparing the whole text pins the last case: the error count fills page 4, so page 5 is a
    // header with nothing under it.
    EXPECT_EQ(r.lst, expected);
    // -p3 and -p300 fall back to 63 lines; EJECT and TITLE work without -p too.
    PlexRun t = plex(" .TITLE \"Mine\"\n .EJECT\n NOP\n .END\n");
    EXPECT_EQ(t.lst.substr(0, 24), "0001   0000             ");
    // The header comes before the .EJECT line that asks for it, hence 0002 directly below the
    // title block.
    EXPECT_NE(t.lst.find("page 1\nMine\n\n0002"), std::string::npos) << t.lst;
}

TEST(Listing, LabelTables)
{
    PlexRun r = plex("A1 NOP\nA2 NOP\nA3 NOP\nA4 NOP\nA5 NOP\n_x NOP\n .END\n", "-65 -l");
    EXPECT_NE(r.lst.find("\n\n\n\nLabel        Value      Label        Value      Label        Value\n"
                         "------------------      ------------------      ------------------\n" +
                         entry("A1", "0000") + entry("A2", "0001") + entry("A3", "0002") + "\n" +
                         entry("A4", "0003") + entry("A5", "0004") + "\n\n"),
              std::string::npos)
        << r.lst;
    // Hidden locals at the end do not lose the entries collected before them.
    PlexRun h = plex("A1 NOP\nA2 NOP\n_x NOP\n .END\n", "-65 -l");
    EXPECT_TRUE(has_line(h.lst, entry("A1", "0000") + entry("A2", "0001")));

    // Hidden locals at every third position: one line takes all the others.
    std::string many;
    // Locals are stored as noname._h0, with the same first letter as na0 and nb0, so the sort
    // leaves them at every third place. Of 210 labels 140 remain visible.
    for (int i = 0; i < 70; i++) many += "na" + std::to_string(i) + " NOP\nnb" + std::to_string(i) + " NOP\n_h" + std::to_string(i) + " NOP\n";
    PlexRun m = plex(many + " .END\n", "-65 -l");
    auto rows = split_lines(m.lst);
    auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("na0 ", 0) == 0; });
    ASSERT_NE(row, rows.end());
    // The row is 140*24 = 3360 characters long because the hidden entries use up the places where
    // a line would break.
    EXPECT_EQ(row->size(), 140 * entry("", "0000").size());
    EXPECT_EQ(row->substr(0, 48), entry("na0", "0000") + entry("nb0", "0001"));

    PlexRun l = plex(" .DSEG\nA1 NOP\n .EXPORT A1\n_x NOP\n .END\n", "-65 -lla");
    EXPECT_NE(l.lst.find("Type Key: N=NULL_SEG C=CODE_SEG B=BIT_SEG X=EXTD_SEG D=DATA_SEG\n          L=Local\n"
                         "          E=Export\n\nValue    Type   Label\n-----    ----   ------------------------------\n"
                         "0000     D E    " + pad("A1", 32) + "\n0001     DL     " + pad("noname._x", 32) + "\n\n"),
              std::string::npos)
        << l.lst;
}

TEST(Listing, HexTable)
{
    // Three bytes still print a full row of sixteen, the unused places as 00.
    PlexRun r = plex(" .ORG #10\n .BYTE 1,2,3\n .END\n", "-65 -h");
    EXPECT_NE(r.lst.find("\nADDR  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                         "-----------------------------------------------------\n"
                         "0010  01 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00\n\n\n"),
              std::string::npos)
        << r.lst;
}

} // namespace
