// plex on hostile input: nesting, lines and tables past their limits,
// garbage, an environment and a command line far beyond what DOS allowed.
#include <gtest/gtest.h>

#include <random>

#include "fault_harness.h"

namespace {

const std::string PLEX = BIN_DIR "/plex";

// A self-inclusion ends at the open-file limit, or earlier where the stack
// would give out: either way with a message and status 3, never a signal.
TEST(PlexFaults, IncludeOfItselfEndsWithAMessage)
{
    std::string dir = scratch_dir();
    put_file(dir + "/self.asm", " .INCLUDE \"self.asm\"\n .END\n");
    for (const char* limit : {"", "ulimit -n 256 && ", "ulimit -n 65536 2>/dev/null; "}) {
        ProgramRun r = run_in(dir, std::string("sh -c '") + limit + PLEX + " -65 self.asm'");
        SCOPED_TRACE(limit);
        EXPECT_EQ(r.status, 3) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        EXPECT_NE(r.out.find("plex: source file open error on self.asm"), std::string::npos);
        bool said_why = r.out.find("too many open files") != std::string::npos ||
                        r.out.find("INCLUDE nested too deep") != std::string::npos;
        EXPECT_TRUE(said_why) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
    }
}

// 1,000 files, each including the next: all assembled, all bytes emitted.
TEST(PlexFaults, ThousandNestedIncludesAssemble)
{
    if (open_file_limit() < 1100) GTEST_SKIP() << "open-file limit below 1,100";
    std::string dir = scratch_dir();
    const int depth = 1000;
    for (int i = 1; i < depth; i++)
        put_file(dir + "/n" + std::to_string(i) + ".asm",
                   " .BYTE " + std::to_string(i & 0xFF) + "\n .INCLUDE \"n" + std::to_string(i + 1) + ".asm\"\n");
    put_file(dir + "/n" + std::to_string(depth) + ".asm", " .BYTE 0\n");
    put_file(dir + "/t.asm", " .ORG #2000\n .INCLUDE \"n1.asm\"\n .END\n");
    ProgramRun r = run_in(dir, PLEX + " -65 -b t.asm");
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 400);
    std::string obj = get_file(dir + "/t.obj");
    ASSERT_EQ(obj.size(), static_cast<size_t>(depth));
    EXPECT_EQ(static_cast<uint8_t>(obj[999 - 1]), 999 & 0xFF);
}

} // namespace

namespace {

std::string garbage(size_t size, unsigned seed, bool with_line_feeds)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++) {
        bytes[i] = static_cast<char>(random() & 0xFF);
        if (with_line_feeds && random() % 60 == 0) bytes[i] = '\n';
        if (with_line_feeds && bytes[i] == '\n') continue;
        if (bytes[i] == '\n') bytes[i] = 'x';
    }
    return bytes;
}

TEST(PlexFaults, LinesPastTheLimitEndWithStatusFour)
{
    std::string dir = scratch_dir();
    std::string long_line = " .BYTE 1" + std::string(300, ' ') + "\n";
    put_file(dir + "/long.asm", " .ORG #2000\n" + long_line + " .END\n");
    ProgramRun r = run_in(dir, PLEX + " -65 long.asm");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("plex: Line too long in input file. (actual line follows):\n .BYTE 1"), std::string::npos);

    // 256 bytes with the line feed is still a line.
    put_file(dir + "/edge.asm", " .BYTE 1" + std::string(256 - 9, ' ') + "\n .END\n");
    EXPECT_EQ(run_in(dir, PLEX + " -65 edge.asm").status, 0);

    // A table line past the limit, and a table of more rows than there is room for.
    put_file(dir + "/plexLL.tab", "\"Long\"\nNOP \" " + std::string(300, ' ') + "EA 1\n");
    put_file(dir + "/t.asm", " NOP\n .END\n");
    r = run_in(dir, PLEX + " -tLL t.asm", "PLEXTABS=.");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("plex: Line too long in input file."), std::string::npos);
    std::string rows = "\"Many\"\n";
    for (int i = 0; i < 700; i++) rows += "NOP \" EA 1\n";
    put_file(dir + "/plexMR.tab", rows);
    r = run_in(dir, PLEX + " -tMR t.asm", "PLEXTABS=.");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("plex: Max number of instructions exceeded"), std::string::npos);
}

TEST(PlexFaults, BinaryGarbageIsNeverACrash)
{
    std::string dir = scratch_dir();
    for (unsigned seed = 1; seed <= 6; seed++) {
        bool lines = seed % 2 == 0;
        put_file(dir + "/g.asm", garbage(20000, seed, lines));
        put_file(dir + "/plexGB.tab", garbage(4000, seed, true));
        ProgramRun r = run_in(dir, PLEX + " -65 g.asm");
        SCOPED_TRACE(seed);
        EXPECT_TRUE(r.status == 1 || r.status == 4) << r.status;
        ProgramRun t = run_in(dir, PLEX + " -tGB g.asm", "PLEXTABS=.");
        EXPECT_TRUE(t.status == 1 || t.status == 4) << t.status;
    }
}

// DOS kept 32 words and 80 bytes of PLEXOPTS; here every word counts, the
// last one included, however many there are.
TEST(PlexFaults, PlexoptsPastThirtyTwoWordsIsTakenWhole)
{
    std::string dir = scratch_dir();
    put_file(dir + "/t.asm", " .ORG #2000\n NOP\n .END\n");
    std::string words;
    for (int i = 0; i < 60; i++) words += "-q ";
    words += "-g2";
    ProgramRun r = run_in(dir, PLEX + " -65 t.asm", "PLEXOPTS='" + words + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get_file(dir + "/t.obj").substr(0, 2), "S1");
    std::string huge(20000, 'w');
    r = run_in(dir, PLEX + " -65 t.asm", "PLEXOPTS='-" + huge + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("plex: unknown option flag = -wwww"), std::string::npos);
}

// A name too long for the run state is refused, never cut to another
// file's name; a directory is no source.
TEST(PlexFaults, OverlongNamesAndDirectoriesAreRefused)
{
    std::string dir = scratch_dir();
    std::string deep = dir;
    std::string relative;
    for (int i = 0; i < 12; i++) {
        relative += (i ? "/" : "") + std::string(50, 'd');
        deep = dir + "/" + relative;
        ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
    }
    put_file(deep + "/t.asm", " NOP\n .END\n");
    ProgramRun r = run_in(dir, PLEX + " -65 " + relative + "/t.asm");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("plex: file name too long (max 511 characters): "), std::string::npos);
    EXPECT_EQ(get_file(deep.substr(0, dir.size() + 1 + 511) + ".obj"), "");

    r = run_in(dir, PLEX + " -65 " + std::string(5000, 'n') + ".asm");
    EXPECT_EQ(r.status, 3);

    ASSERT_EQ(system(("mkdir -p '" + dir + "/src'").c_str()), 0);
    r = run_in(dir, PLEX + " -65 src src.obj");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("plex: source file open error on src"), std::string::npos);
}

} // namespace
