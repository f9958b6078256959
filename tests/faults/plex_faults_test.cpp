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
    write_file(dir + "/self.asm", " .INCLUDE \"self.asm\"\n .END\n");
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
        write_file(dir + "/n" + std::to_string(i) + ".asm",
                   " .BYTE " + std::to_string(i & 0xFF) + "\n .INCLUDE \"n" + std::to_string(i + 1) + ".asm\"\n");
    write_file(dir + "/n" + std::to_string(depth) + ".asm", " .BYTE 0\n");
    write_file(dir + "/t.asm", " .ORG #2000\n .INCLUDE \"n1.asm\"\n .END\n");
    ProgramRun r = run_in(dir, PLEX + " -65 -b t.asm");
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 400);
    std::string obj = read_file(dir + "/t.obj");
    ASSERT_EQ(obj.size(), static_cast<size_t>(depth));
    EXPECT_EQ(static_cast<uint8_t>(obj[999 - 1]), 999 & 0xFF);
}

} // namespace
