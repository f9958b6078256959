// The debugger from headless scripts, in both programs: breakpoints, the
// run-until commands with their instruction limit and exit status, regs as
// JSON, mem as the processor sees it, and save states on the Atom's ROMs.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/monitor/test_host.h"
#include "tests/monitor/vandor_run.h"

namespace {

#if VANDOR_BUILD == 8
const char PROGRAM[] = "vandor8";
const char LABEL[] = "[VANDOR8]\n";
#else
const char PROGRAM[] = "vandor";
const char LABEL[] = "[VANDOR9]\n";
#endif

std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// program.asm assembled in a fresh directory and started at 2900 by the
// profile; returns the exit status of the run of `script`.
int run_program(const std::string& script, const std::string& options = "--symbols=program.sym") {
    enter_scratch_directory();
    std::string assemble = std::string("cp '") + TESTS_DIR + "/program.asm' . && '" BIN_DIR "/plex' -65 -b -s -q program.asm program.bin > plex.out";
    EXPECT_EQ(std::system(assemble.c_str()), 0);
    // Bank 7 of the EPROM window (the one reset selects) holds 22 at A000.
    write_file("bank7.bin", {0x22});
    write_text_file("VANDOR.INI", std::string(LABEL) +
                                      "ROM = 7\nLOADBIN = bank7.bin\nALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = program.bin\n");
    write_text_file("script.txt", script);
    std::string command = std::string(BIN_DIR "/") + PROGRAM + " --script=script.txt " + options + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json json_of(const std::string& name) { return nlohmann::json::parse(file_text(name)); }

TEST(ScriptDebug, UntilPcStopsBeforeTheInstruction) {
    ASSERT_EQ(run_program("until pc SHOW 100000\nregs r.json 2916 1\nuntil pc 0290F 100000\nregs s.json\n"), 0)
        << file_text("err.txt");
    nlohmann::json r = json_of("r.json");
    EXPECT_EQ(r["pc"], 0x290F);
    EXPECT_EQ(r["x"], 1);
    EXPECT_EQ(r["memory"][0]["start"], 0x2916);
    EXPECT_EQ(r["memory"][0]["bytes"], "01");
    EXPECT_EQ(json_of("s.json")["x"], 2);   // the next pass
}

TEST(ScriptDebug, BreakpointsWithConditionsAndClear) {
    ASSERT_EQ(run_program("break SHOW X=3\nuntil break 100000\nregs a.json\nclear\n"
                          "watch w 0200 A=4\nuntil break 100000\nregs b.json\nclear\n"
                          "watch r 01FE\nuntil break 100000\nregs c.json\n"),
              0)
        << file_text("err.txt");
    nlohmann::json a = json_of("a.json"), b = json_of("b.json");
    EXPECT_EQ(a["pc"], 0x290F);
    EXPECT_EQ(a["x"], 3);
    EXPECT_EQ(a["stop"], "Breakpoint 1 at 290F SHOW, hit 1");
    EXPECT_EQ(b["pc"], 0x2915);
    EXPECT_EQ(b["stop"], "Watchpoint 1: 2912 wrote 04 to 0200");
    // The stack page never reaches the decoder: the RTS's pull is seen all the same.
    nlohmann::json c = json_of("c.json");
    EXPECT_EQ(c["stop"], "Watchpoint 1: 2915 read 08 from 01FE");
    EXPECT_EQ(c["pc"], 0x2909);
}

TEST(ScriptDebug, ALimitWithoutTheConditionEndsWithItsOwnStatus) {
    EXPECT_EQ(run_program("until mem [0200]=09 5000\nmem 0200 1 m.bin\n"), 3);
    EXPECT_EQ(file_text("err.txt"),
              std::string(PROGRAM) + ": script.txt line 1: until mem [0200]=09: not met within its instruction limit\n");
    EXPECT_EQ(read_file("m.bin"), (std::vector<uint8_t>{0x05}));   // outputs after it are still written
    EXPECT_EQ(run_program("until text \"NEVER\" 5000\n"), 3);
    EXPECT_EQ(run_program("until pc 290D 5000\nuntil pc 2900 100\n"), 3);   // met, then never again
    EXPECT_EQ(run_program("until mem X=4 5000\nregs r.json\n"), 0);
    EXPECT_EQ(json_of("r.json")["x"], 4);
}

TEST(ScriptDebug, FaultsInTheDebuggerLinesNameTheLine) {
    struct Case { const char* script; const char* message; };
    const Case cases[] = {
        {"break\n", "line 1: expected an address after break"},
        {"break 2900 Q=1\n", "line 1: not a condition (A=41, X>10, [0200]=FF, C=1): Q=1"},
        {"watch x 2900\n", "line 1: expected r, w or rw after watch"},
        {"until pc 2900\n", "line 1: expected until break N, until pc ADDR N"},
        {"until text READY 10\n", "line 1: expected a text in double quotes after until text"},
        {"regs\n", "line 1: expected FILE [START LENGTH]... after regs"},
        {"clear x\n", "line 1: expected nothing or a breakpoint number after clear"},
        {"wait 10\nbreak NOWHERE\n", "line 2: not an address: NOWHERE: "},
        {"load-state none.state\n", "line 1: none.state: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run_program(c.script), 2);
        EXPECT_NE(file_text("err.txt").find(c.message), std::string::npos) << file_text("err.txt");
    }
}

TEST(ScriptDebug, MemAndRegsReadTheSelectedBank) {
    ASSERT_EQ(run_program("wait 100\nmem A000 1 bank.bin\nregs r.json A000 1\n"), 0) << file_text("err.txt");
    EXPECT_EQ(read_file("bank.bin"), (std::vector<uint8_t>{0x22}));
    nlohmann::json r = json_of("r.json");
    EXPECT_EQ(r["bank"], 7);
    EXPECT_EQ(r["memory"][0]["bytes"], "22");
}

// The same program run once without a stop and once through a state saved
// halfway gives the same Atom screen, PC screen and memory.
TEST(ScriptDebug, ARestoredRunOnTheRomsEqualsTheUninterruptedOne) {
    if (!atom_roms_present()) GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
    enter_scratch_directory();
    const std::string typing =
        "wait 1500000\n"
        "type 10 FOR I=1 TO 30; PRINT I*I; NEXT I\\r\n"
        "type RUN\\r\n"
        "wait 40000\n";
    const std::string rest = "wait 400000\natom atom.txt\ntext text.txt\nmem 0 10000 mem.bin\nregs regs.json\n";
    ASSERT_EQ(run_vandor_script(typing + "save-state half.state\n" + rest, PROGRAM), 0);
    std::string atom = file_text("atom.txt"), text = file_text("text.txt");
    std::vector<uint8_t> memory = read_file("mem.bin");
    nlohmann::json regs = json_of("regs.json");
    EXPECT_NE(atom.find("900"), std::string::npos) << atom;   // 30*30: the loop ran to its end
    ASSERT_EQ(run_vandor_script("load-state half.state\n" + rest, PROGRAM), 0);
    EXPECT_EQ(file_text("atom.txt"), atom);
    EXPECT_EQ(file_text("text.txt"), text);
    EXPECT_TRUE(read_file("mem.bin") == memory);
    nlohmann::json again = json_of("regs.json");
    for (const char* r : {"pc", "a", "x", "y", "sp", "p"}) EXPECT_EQ(again[r], regs[r]) << r;
    // And from the command line.
    ASSERT_EQ(run_vandor_script(rest, PROGRAM, "--load-state=half.state"), 0);
    EXPECT_TRUE(read_file("mem.bin") == memory);
    EXPECT_EQ(file_text("atom.txt"), atom);
}

}  // namespace
