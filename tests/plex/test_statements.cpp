// Statement syntax (label column, `\` comments, `;` separators) and the
// directives, judged by the bytes they put into the object file.
#include <gtest/gtest.h>

#include "plex_harness.h"

namespace {

struct BytesCase {
    const char* source;
    const char* bytes;
    // SyntaxAndDataDirectives only distinguishes zero from nonzero here, so 1 stands for at least
    // one error; X=5, for instance, reports four.
    int errors;
};

TEST(Statements, SyntaxAndDataDirectives)
{
    // Backslashes are doubled for C++, so the assembler sees \200 and \101, octal for 80 and 41.
    // An escape it does not know yields the character itself, as \c gives 63, and a semicolon
    // inside quotes does not separate statements. An empty argument between commas counts as 0.
    const BytesCase cases[] = {
        {" NOP \\ comment\n", "EA", 0},
        {"; all comment\n NOP\n", "EA", 0},
        {" .BYTE 1,2; .WORD 3\n", "01 02 03 00", 0},
        {" .BYTE \"AB\",0\n", "41 42 00", 0},
        {" .BYTE ','\n", "2C", 0},
        {" .BYTE 'A',2\n", "41 02", 0},
        {" .BYTE 1,,2\n", "01 00 02", 0},
        {" .BYTE \"\\200\"\n", "80", 0},
        {" .TEXT \"A\\\"B\"\n", "41 22 42", 0},
        {" .TEXT \"\\t\\n\\101\"\n", "09 0A 41", 0},
        {" .TEXT \"a;b\\c\"\n", "61 3B 62 63", 0},
        {" .DB 7\n .DW #1234\n", "07 34 12", 0},
        {" .MSFIRST\n .WORD #1234\n .LSFIRST\n .WORD #1234\n", "12 34 34 12", 0},
        {" #BYTE 9\n", "09", 0},
        {"*=#10\n NOP\n $= #20\n NOP\n", "EA EA", 0},
        {" LDA @' '\n", "A9 20", 0},
        {" NOP ; ZERO\n", "EA", 1},
        {" ORG #1000\n", "", 1},
        {"X=5\n", "", 1},
        {" .UNDEF\n NOP\n", "EA", 0},
        {" .FOO\n", "", 1},
    };
    for (const BytesCase& c : cases) {
        // The failing cases leave no object file, so -h puts their bytes into the listing as well.
        PlexRun r = plex(std::string(c.source) + " .END\n", "-65 -h");
        EXPECT_EQ(emitted(r, c.bytes), c.bytes) << c.source;
        EXPECT_EQ(static_cast<int>(error_lines(r.out).size()) >= 1, c.errors > 0) << c.source << r.out;
    }
}

TEST(Statements, AtMostThirtyOneByteArguments)
{
    std::string args = "0";
    // The values run from 0 to 32, which makes 33 arguments, two more than are accepted.
    for (int i = 1; i < 33; i++) args += "," + std::to_string(i);
    PlexRun r = plex(" .BYTE " + args + "\nAFTER NOP\n .END\n", "-65 -ll -h");
    // Each argument beyond the 31st is reported and dropped, in both passes.
    const std::string once = err("Maximum number of args exceeded.", "", 1);
    // Two surplus arguments reported in each of two passes make four identical lines.
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{once, once, once, once}));
    // The label follows 31 bytes, #1F. Had pass 1 counted the dropped arguments, it would stand at
    // #21.
    EXPECT_EQ(long_label_value(r.lst, "AFTER"), "001F");
    EXPECT_EQ(r.obj, "");
    EXPECT_EQ(hex_table_bytes(r.lst, 32).size(), 32u * 3 - 1);
    // Each byte takes three characters in the text, so this starts at byte 30: 1E is the last
    // argument kept, and EA is the NOP directly behind it.
    EXPECT_EQ(hex_table_bytes(r.lst, 32).substr(30 * 3), "1E EA");
}

TEST(Statements, LabelFieldForms)
{
    // START: and START both define; LOOP ; NOP defines LOOP at the NOP.
    PlexRun r = plex(" .ORG #300\nSTART: NOP\nNEXT NOP\nLOOP ; NOP\nX .EQU 5\nY = 6\n .END\n", "-65 -ll");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(long_label_value(r.lst, "START"), "0300");
    EXPECT_EQ(long_label_value(r.lst, "NEXT"), "0301");
    // The separator ends the statement, so LOOP stands alone and takes the current location, which
    // is also that of the NOP after it.
    EXPECT_EQ(long_label_value(r.lst, "LOOP"), "0302");
    // X and Y take the value of their expression instead of the location, and they add no bytes:
    // only the three NOPs reach the object.
    EXPECT_EQ(long_label_value(r.lst, "X"), "0005");
    EXPECT_EQ(long_label_value(r.lst, "Y"), "0006");
    EXPECT_EQ(intel_bytes(r.obj), "EA EA EA");
}

TEST(Statements, UnknownWordsAreReportedWithTheirKind)
{
    PlexRun r = plex(" NOP ; ZERO\n .FOO 1\n NOP #1\nX=5\n ORG 1\n .END\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_lines(r.out),
              (std::vector<std::string>{
                  err(kUnknownInstruction, "ZERO", 1, "t.asm"),
                  err(kUnknownDirective, ".FOO", 2, "t.asm"),
                  err(kUnknownArgument, "#1", 3, "t.asm"),
                  err("Label not found:", "X", 4),
                  err("Invalid token where value expected:", "=", 4),
                  err(kMisaligned, "X=", 4, "t.asm"),
                  err(kUnknownDirective, "5", 4, "t.asm"),
                  err(kUnknownInstruction, "ORG", 5, "t.asm"),
              }));
}

TEST(Statements, OriginBlockAndLinesAfterEnd)
{
    PlexRun r = plex(" .ORG #200\nA1 NOP\nB1 .BLOCK 3\nC1 NOP\n .DS 2\nD1 NOP\n .END\n NOP\nE1 NOP\n", "-65 -ll");
    EXPECT_EQ(long_label_value(r.lst, "A1"), "0200");
    EXPECT_EQ(long_label_value(r.lst, "B1"), "0201");
    // B1 names the start of the reserved space, and C1 lies three bytes on, at 0201 + 3.
    EXPECT_EQ(long_label_value(r.lst, "C1"), "0204");
    EXPECT_EQ(long_label_value(r.lst, "D1"), "0207");
    // Lines after .END still advance the location: D1 is at 0207, the unlabelled NOP at 0208 and
    // E1 at 0209.
    EXPECT_EQ(long_label_value(r.lst, "E1"), "0209");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Statements, ConditionalsHaveNoNesting)
{
    // Each .IF sets the condition afresh, and .ENDIF turns assembly on whatever came before. In
    // the third case .IF 1 thus switches on inside the skipped block, and both bytes appear.
    // Skipped statements are not parsed, so FOO and a lone @ raise no error there. THERE is 0
    // because the .BYTE before it was skipped.
    const BytesCase cases[] = {
        {" .IF 0\n .BYTE 1\n .ELSE\n .BYTE 2\n .ENDIF\n", "02", 0},
        {" .IF 1\n .BYTE 1\n .ELSE\n .BYTE 2\n .ENDIF\n", "01", 0},
        // An IF inside a skipped block starts a fresh condition.
        {" .IF 0\n .IF 1\n .BYTE 1\n .ENDIF\n .BYTE 2\n", "01 02", 0},
        {" .IF LATER\n .BYTE 1\n .ENDIF\nLATER = 0\n", "", 0},
        {" .IF 0\n FOO\n .BYTE @\n .ENDIF\n", "", 0},
        {" .IFDEF NOTHING\n .BYTE 1\n .ENDIF\n .IFNDEF NOTHING\n .BYTE 2\n .ENDIF\n", "02", 0},
        {"#DEFINE DEBUG\n#IFDEF DEBUG\n .BYTE 1\n#ENDIF\n", "01", 0},
        // A label on a conditional line that leaves assembly on is defined there.
        {" .BYTE 9\nHERE .ENDIF\n .WORD HERE\n", "09 01 00", 0},
        {" .IF 0\n .BYTE 1\nTHERE .ELSE\n .WORD THERE\n .ENDIF\n", "00 00", 0},
    };
    for (const BytesCase& c : cases) {
        PlexRun r = plex(std::string(c.source) + " .END\n");
        EXPECT_EQ(intel_bytes(r.obj), c.bytes) << c.source;
        EXPECT_EQ(r.status, 0) << c.source << r.out;
    }
}

TEST(Statements, IncludeReadsTheFileInPlace)
{
    PlexRun r = plex(" .BYTE 1\n .INCLUDE \"inc.asm\"\n .BYTE 3\n .END\n", "-65 -h", {{"inc.asm", " .BYTE 2\n FOO\n"}});
    EXPECT_EQ(emitted(r, "01 02 03"), "01 02 03");
    // The error carries the name of the included file and the line within it, not the line of the
    // .INCLUDE.
    EXPECT_EQ(error_lines(r.out),
              (std::vector<std::string>{err(kUnknownInstruction, "FOO", 2, "inc.asm")}));
    // The name loses the blanks kept before a comment, as DOS drops them,
    // unless a file named with them exists.
    r = plex(" .INCLUDE inc.asm   \\ the definitions\n .END\n", "-65", {{"inc.asm", " .BYTE 2\n"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), "02");
    r = plex(" .INCLUDE inc.asm \\ the one with a blank\n .END\n", "-65",
             {{"inc.asm", " .BYTE 2\n"}, {"inc.asm ", " .BYTE 4\n"}});
    EXPECT_EQ(intel_bytes(r.obj), "04");
    // Names as DOS read them: in any case.
    r = plex(" .INCLUDE MACROS/IO.INC \\ the I/O\n .INCLUDE Defs.Asm\n .END\n", "-65",
             {{"macros/io.inc", " .BYTE 5\n"}, {"defs.asm", " .BYTE 6\n"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), "05 06");
}

TEST(Statements, IncludeOfAMissingFileStopsTheRun)
{
    PlexRun r = plex(" .INCLUDE nothere.asm\n .END\n");
    // A missing source file ends with status 3, unlike errors in statements, which end with 1.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("plex: source file open error on nothere.asm\n"), std::string::npos);
}

TEST(Statements, ModuleTextKeepsTheBlanksBeforeAComment)
{
    PlexRun r = plex(" .MODULE IO \\ the io module\n_x NOP\n .MODULE \"K\" \\ quoted\n_y NOP\n .END\n", "-65 -ll -la");
    // The module name is the unquoted text up to the backslash, including its last blank, so the
    // label is listed as "IO ._x". In the quoted form the name ends at the closing quote, which
    // gives "K._y".
    EXPECT_EQ(long_label_value(r.lst, "IO ._x"), "0000");
    EXPECT_EQ(long_label_value(r.lst, "K._y"), "0001");
}

} // namespace
