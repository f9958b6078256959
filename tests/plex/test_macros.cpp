// Macros: definition with parameters, continuation, expansion of the first
// statement of a line only, and the limits.
#include <gtest/gtest.h>

#include "plex_harness.h"

namespace {

struct MacroCase {
    const char* source;
    // Part of the row because a macro can also come from the command line, as -dX=5 does.
    const char* args;
    const char* bytes;
};

TEST(Macros, ExpansionCases)
{
    const MacroCase cases[] = {
        {"#DEFINE ADD(a,b) a+b\n .WORD ADD(1,2)\n", "-65", "03 00"},
        {"#DEFINE X 5; .BYTE 7\n .BYTE X\n", "-65", "07 05"},
        {"#DEFINE X=5\n .BYTE X\n", "-65", "05"},
        {" .BYTE X\n", "-65 -dX=5", "05"},
        {"#DEFINE X 5\n#DEFCONT +1\n .BYTE X\n", "-65", "06"},
        // Not inside quotes, not after the first separator, not inside a longer word.
        {"#DEFINE X 5\n .BYTE \"X\"\n", "-65", "58"},
        {"#DEFINE TWO 2\nTWOX = 9\n .BYTE TWOX\n", "-65", "09"},
        {"#DEFINE TWO 2\n .BYTE 1TWO\n", "-65", "0C"},
        // Arguments not given expand to nothing.
        {"#DEFINE T(a,b) .TEXT \"<a|b>\"\n T(x)\n", "-65", "3C 78 7C 3E"},
        // A macro used before its definition is expanded in pass 2 only,
        // also where other macros were defined before the use.
        {" .BYTE Y\n#DEFINE Y 3\n", "-65", "03"},
        {"#DEFINE X 1\n .BYTE Y\n#DEFINE Y 3\n .BYTE X\n", "-65", "03 01"},
        {"#IFDEF DEBUG\n .BYTE 1\n#ENDIF\n", "-65 -dDEBUG", "01"},
        {"#IFDEF DEBUG\n .BYTE 1\n#ENDIF\n", "-65", ""},
        // Every macro has its turn in definition order, on the line as the
        // ones before it left it: a name defined twice replaces two uses,
        // and of two names that start alike the earlier defined wins.
        {"#DEFINE ONE 1\n#DEFINE ONE 7\n .BYTE ONE,ONE\n", "-65", "01 07"},
        {"#DEFINE A+B 9\n#DEFINE A 1\n .BYTE A+B,A\n", "-65", "09 01"},
        {"B = 2\n#DEFINE A 4\n#DEFINE A+B 9\n .BYTE A+B\n", "-65", "06"},
        {"#DEFINE Q P\n#DEFINE P 3\n .BYTE Q\n", "-65", "03"},
        {"#DEFINE A 1\n#DEFINE A+B 9\n#IFDEF A+B\n .BYTE 2\n#ENDIF\n#IFDEF A+C\n .BYTE 3\n#ENDIF\n", "-65", "02"},
    };
    for (const MacroCase& c : cases) {
        PlexRun r = plex(std::string(c.source) + " .END\n", c.args);
        EXPECT_EQ(intel_bytes(r.obj), c.bytes) << c.source;
        EXPECT_EQ(r.status, 0) << c.source << r.out;
    }
}

TEST(Macros, AMacroDefinedInAnIncludedFileIsExpandedBeforeTheIncludeInPass2)
{
    PlexRun r = plex("#DEFINE X 1\n .BYTE Y\n .INCLUDE defs.inc\n .BYTE Y\n .END\n", "-65",
                     {{"defs.inc", " .BYTE X\n#DEFINE Y 3\n"}});
    EXPECT_EQ(intel_bytes(r.obj), "03 01 03");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Macros, OnlyTheFirstUseInALineIsReplaced)
{
    PlexRun r = plex("#DEFINE ONE 1\n .BYTE ONE,ONE+1\n .END\n", "-65 -h");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err("Label not found:", "ONE", 2)}));
    EXPECT_EQ(emitted(r, "01 01"), "01 01");
}

TEST(Macros, ABodyDoesNotUseMacrosDefinedBeforeIt)
{
    PlexRun r = plex("#DEFINE P 3\n#DEFINE Q P\n .BYTE Q\n .END\n");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err("Label not found:", "P", 3)}));
}

TEST(Macros, ListingShowsExpandedLinesWithOptionE)
{
    const std::string src = "#DEFINE ADD(a,b) a+b\n .WORD ADD(1,2)\n .END\n";
    EXPECT_NE(plex(src, "-65 -e").lst.find("0002   0000 03 00        .WORD 1+2\n"), std::string::npos);
    // Both listings carry the same bytes 03 00; -e changes the text column alone.
    EXPECT_NE(plex(src, "-65").lst.find("0002   0000 03 00        .WORD ADD(1,2)\n"), std::string::npos);
}

TEST(Macros, ExpansionLongerThanALineIsReported)
{
    PlexRun r = plex("#DEFINE L " + std::string(200, '1') + "\n#DEFINE M " + std::string(100, '2') + "\nX = L+M\n .END\n");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kExpansionTooLong, "", 3)}));
}

TEST(Macros, TheThousandthMacroIsStoredAndReportedAndLaterOnesRefused)
{
    std::string src;
    for (int i = 1; i <= 1001; i++) src += "#DEFINE M" + std::to_string(i) + " " + std::to_string(i % 200) + "\n";
    src += " .BYTE M1000\n .END\n";
    PlexRun r = plex(src, "-65 -h");
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kTooManyMacros, "MAXMACRO=1000", 1000),
                                                            err(kTooManyMacros, "MAXMACRO=1000", 1001)}));
    EXPECT_EQ(emitted(r, "00"), "00");
}

} // namespace
