// Object output: the record layouts and checksums of the four formats, how
// origin changes and reservations split record runs, and the block forms.
#include <gtest/gtest.h>

#include "plex_harness.h"

namespace {

TEST(Object, RecordFormats)
{
    const char* src = " .ORG #100\n .BYTE 1,2,3\n .END\n";
    EXPECT_EQ(plex(src, "-65").obj, ":03010000010203F6\r\n:00000001FF\r\n");
    EXPECT_EQ(plex(src, "-65 -g2").obj, "S1060100010203F2\r\nS9030000FC\r\n");
    EXPECT_EQ(plex(src, "-65 -m").obj, ";030100010203000A\r\n;00\r\n");
    EXPECT_EQ(plex(src, "-65 -g1").obj, ";030100010203000A\r\n;00\r\n");
    EXPECT_EQ(plex(src, "-65 -g7").obj, ":03010000010203F6\r\n:00000001FF\r\n");
    EXPECT_EQ(plex(src, "-65 -g3").obj, "\x01\x02\x03");
}

TEST(Object, RecordRunsFollowTheLocationCounter)
{
    std::string thirty = " .ORG #200\n .BYTE 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29\n";
    auto lines = split_lines(plex(thirty + " .END\n").obj);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 9), ":18020000");
    EXPECT_EQ(lines[1], ":0602180018191A1B1C1D41");

    // An origin change and a reservation each end a run.
    lines = split_lines(plex(" .ORG #10\n NOP\n .ORG #20\n NOP\n .BLOCK 10\n NOP\n .END\n").obj);
    EXPECT_EQ(lines, (std::vector<std::string>{":01001000EA05", ":01002000EAF5", ":01002B00EAEA", ":00000001FF"}));

    EXPECT_EQ(split_lines(plex(" .ORG #10\n NOP\n NOP\n .END\n", "-65 -o1").obj),
              (std::vector<std::string>{":01001000EA05", ":01001100EA04", ":00000001FF"}));
    EXPECT_EQ(plex(" NOP\n .END\n", "-65 -o0").obj, ":00000001FF\r\n");
    // The largest counts the record formats can hold, and one more.
    EXPECT_EQ(split_lines(plex(" .BLOCK 1\n NOP\n .END\n", "-65 -oFF").obj)[0], ":01000100EA14");
    EXPECT_EQ(split_lines(plex(" .BLOCK 1\n NOP\n .END\n", "-65 -g2 -oFC").obj)[0], "S1040001EA10");
    struct { const char* args; const char* message; } too_many[] = {
        {"-65 -o100", "plex: at most FF bytes per object record in this format: -o100\n"},
        {"-65 -m -o100", "plex: at most FF bytes per object record in this format: -o100\n"},
        {"-65 -g2 -oFD", "plex: at most FC bytes per object record in this format: -oFD\n"},
    };
    for (const auto& c : too_many) {
        PlexRun r = plex(" NOP\n .END\n", c.args);
        EXPECT_EQ(r.status, 3) << c.args;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.obj, "") << c.args;
    }
    EXPECT_EQ(plex(" NOP\n .END\n", "-65 -b -o100").obj, "\xEA");
    // Without END the run fails, and a failed run writes no object.
    PlexRun no_end = plex(" .ORG #10\n NOP\n");
    EXPECT_EQ(no_end.status, 1);
    EXPECT_EQ(no_end.obj, "");
}

TEST(Object, BinaryAndContiguousBlocks)
{
    std::string code = " .ORG #1000\n";
    for (int i = 0; i < 64; i++) code += " .BYTE 1,2,3,4\n";
    PlexRun bin = plex(code + " .END\n", "-65 -b");
    EXPECT_EQ(bin.obj.size(), 256u);
    EXPECT_EQ(bin.obj.substr(0, 4), "\x01\x02\x03\x04");

    // The block runs from the lowest origin to the highest address; unwritten
    // bytes come from the -f fill.
    const char* gaps = " .ORG #14\n .BYTE 2\n .ORG #10\n .BYTE 1\n .END\n";
    EXPECT_EQ(plex(gaps, "-65 -c -fFF").obj, ":0500100001FFFFFF02EB\r\n:00000001FF\r\n");
    EXPECT_EQ(plex(gaps, "-65 -b -fEA").obj, "\x01\xEA\xEA\xEA\x02");
    // Binary runs without -c follow each other with nothing between them.
    EXPECT_EQ(plex(gaps, "-65 -g3").obj, "\x02\x01");
}

} // namespace
