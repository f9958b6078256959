// vandor8 run whole on scripts: its two start modes, the monitor's runs
// with their keys, steps, halts and BRK stops, the invalid opcode in both
// runs, the trace file, a dialog without a cancel key, and the Atom's ROMs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/monitor/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// A machine of our own at 2900; reset starts it at 2A00, BRK goes to 2920.
//   2900 INC 3000; JMP 2900          2910 BRK; INC 3002; BRK
//   2920 INC 3003; BRK               2930 (80); INC 3004; JMP 2934
//   2940 JMP 2930                    2A00 INC 3001; JMP 2A00
Bytes program() {
    Bytes code(0x106, 0xEA);
    auto put = [&](int address, Bytes bytes) {
        for (size_t i = 0; i < bytes.size(); i++) code[address - 0x2900 + i] = bytes[i];
    };
    put(0x2900, {0xEE, 0x00, 0x30, 0x4C, 0x00, 0x29});
    put(0x2910, {0x00, 0xEA, 0xEE, 0x02, 0x30, 0x00, 0xEA});
    put(0x2920, {0xEE, 0x03, 0x30, 0x00, 0xEA});
    put(0x2930, {0x80, 0xEE, 0x04, 0x30, 0x4C, 0x34, 0x29});
    put(0x2940, {0x4C, 0x30, 0x29});
    put(0x2A00, {0xEE, 0x01, 0x30, 0x4C, 0x00, 0x2A});
    return code;
}

const std::string PROGRAM_PROFILE =
    "ALTBOOT = 2A00\nADDRESS = 2900\nLOADBIN = prog.bin\nADDRESS = FFFE\nLOADBIN = vec.bin\n";

// Runs vandor8 with `words` on `script` in a fresh directory whose
// VANDOR.INI holds [VANDOR8] with `more` lines and the program above.
int run_vandor8(const std::string& words, const std::string& script, const std::string& more = "") {
    enter_scratch_directory();
    write_file("prog.bin", program());
    write_file("vec.bin", {0x20, 0x29});
    write_text_file("VANDOR.INI", "[VANDOR8]\n" + more + PROGRAM_PROFILE);
    // Keys for the function key tests run only a short while after their
    // release, so that the byte counters stay below 256.
    write_text_file("script.txt", "hold 100\ngap 100\n" + script);
    std::string command = BIN_DIR "/vandor8 --script=script.txt " + words + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Lines lines_of(const std::string& name) {
    Lines lines;
    std::istringstream text(file_text(name));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Row `row` (1-25) of a text dump.
std::string row(const std::string& name, int row) {
    Lines lines = lines_of(name);
    return row <= static_cast<int>(lines.size()) ? lines[row - 1] : "<missing>";
}

std::string last_line(const std::string& name) {
    Lines lines = lines_of(name);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines.empty() ? "<none>" : lines.back();
}

bool contains(const std::string& name, const std::string& text) {
    return file_text(name).find(text) != std::string::npos;
}

// The last register line in a text dump, cut to its PC and opcode.
std::string last_pc(const std::string& name) {
    std::string found = "<none>";
    for (const std::string& line : lines_of(name))
        if (line.rfind("PC:", 0) == 0) found = line.substr(0, 13);
    return found;
}

uint8_t byte_of(const std::string& name) {
    Bytes bytes = read_file(name);
    return bytes.empty() ? 0xEE : bytes[0];
}

std::string status_line(const std::string& label) { return std::string(59, ' ') + label; }

const std::string INDENT(17, ' ');

struct StartCase {
    const char* words;
    const char* profile_lines;
    bool maintenance;
    bool trace_file;
};

TEST(Vandor8, StartsInRunModeOrInTheMonitor) {
    const StartCase cases[] = {
        {"", "", false, false},
        {"-d", "", false, false},                     // a trace file only for the monitor
        {"-m -dtrace.txt", "", true, true},           // the name after -d is not used
        {"-m -d", "MODE = Run\n", false, false},
        {"-m", "runmode=fast\n", false, false},
        {"-d", "Mode = maintenance\n", true, true},
        {"-m", "MODE = debug\n", true, false},        // neither M, F nor R: no effect
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(std::string(c.words) + " / " + c.profile_lines);
        int status = run_vandor8(c.words,
                                 "text first.txt\nkey Space\nwait 200\ntext after.txt\nmem 3001 1 count.bin\n",
                                 c.profile_lines);
        EXPECT_EQ(status, 0) << file_text("err.txt");
        EXPECT_EQ(std::filesystem::exists("xray.xxx"), c.trace_file);
        EXPECT_FALSE(std::filesystem::exists("trace.txt"));
        if (!c.maintenance) {
            EXPECT_NE(byte_of("count.bin"), 0) << "the machine runs from the reset at once";
            EXPECT_FALSE(contains("first.txt", "Press any key"));
            continue;
        }
        EXPECT_EQ(byte_of("count.bin"), 0);
        // Nine lines of title, then the load messages from row 10 and the pause.
        EXPECT_EQ(row("first.txt", 3), INDENT + "║ │   Vandor         version 0.8Bß         │ ║");
        EXPECT_EQ(row("first.txt", 4).substr(0, INDENT.size() + 7), INDENT + "║ └");
        EXPECT_EQ(row("first.txt", 10), "Alternate Boot Address = 2A00");
        EXPECT_EQ(row("first.txt", 11), "Load 'prog.bin' : Loaded (262 bytes) at address 2900");
        EXPECT_EQ(row("first.txt", 12), "Load 'vec.bin' : Loaded (2 bytes) at address FFFE");
        EXPECT_EQ(row("first.txt", 15), "Press any key to continue");
        EXPECT_EQ(row("after.txt", 10), "*****  Maintenance mode *****" + std::string(30, ' ') + "Step mode OFF");
        // With the trace file open, the register line goes there.
        if (c.trace_file) {
            EXPECT_EQ(row("after.txt", 13), "-");
        } else {
            EXPECT_EQ(row("after.txt", 13), "PC:2A00 Op:EE  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: INC #3001");
            EXPECT_EQ(row("after.txt", 14), "-");
        }
    }
}

TEST(Vandor8, StepModeWaitsForF5AndEscEndsIt) {
    int status = run_vandor8("-m",
        "key Space\n"
        "type x\\r\ntype s\\r\n"
        "type g 2900\\r\n"          // INC runs, then the step waits
        "text step1.txt\nmem 3000 1 step1.bin\n"
        "key F5\n"                  // JMP
        "text step2.txt\nmem 3000 1 step2.bin\n"
        "key F5\n"                  // INC
        "mem 3000 1 step3.bin\n"
        "key Esc\n"
        "wait 200\n"
        "mem 3000 1 free.bin\n"
        "text free.txt\n"
        "key F2\ntype q\n"
        "text back.txt\n");
    EXPECT_EQ(status, 0) << file_text("err.txt");
    EXPECT_EQ(byte_of("step1.bin"), 1);
    EXPECT_EQ(byte_of("step2.bin"), 1);
    EXPECT_EQ(byte_of("step3.bin"), 2);
    EXPECT_GT(byte_of("free.bin"), 100);
    // The trace window is rows 17 to 25; each line tells the next instruction.
    EXPECT_EQ(row("step1.txt", 16), "");
    EXPECT_EQ(row("step1.txt", 17).substr(0, 13), "PC:2903 Op:4C");
    EXPECT_EQ(row("step1.txt", 17).substr(row("step1.txt", 17).find(" Next:")), " Next: JMP #2900");
    EXPECT_EQ(row("step2.txt", 18).substr(0, 13), "PC:2900 Op:EE");
    EXPECT_EQ(row("step2.txt", 19), "");
    for (int r = 1; r <= 16; r++) EXPECT_EQ(row("free.txt", r), "") << r;
    // Each line ends with a line end, so the window's last row stays empty.
    EXPECT_EQ(row("free.txt", 24).substr(0, 3), "PC:");
    EXPECT_EQ(row("free.txt", 25), "");
    EXPECT_EQ(last_line("back.txt"), "-");
}

TEST(Vandor8, HaltBrkStopAndContinue) {
    int status = run_vandor8("-m",
        "key Space\n"
        "type h 2903\\r\ntype g 2900\\r\n"      // stops before the JMP
        "type r\\r\ntext halt.txt\nmem 3000 1 halt.bin\n"
        "type h ffff\\r\ntype b\\r\n"
        "type g 2910\\r\n"                      // the BRK stops the run
        "type r\\r\ntext brk.txt\n"
        "type c\\r\n"                           // this BRK interrupts, the next stops
        "type r\\r\ntext continue.txt\nmem 3002 2 counts.bin\nmem 01FE 2 stack.bin\n");
    EXPECT_EQ(status, 0) << file_text("err.txt");
    EXPECT_EQ(last_pc("halt.txt"), "PC:2903 Op:4C");
    EXPECT_EQ(byte_of("halt.bin"), 1);
    EXPECT_EQ(last_pc("brk.txt"), "PC:2912 Op:EE");
    EXPECT_EQ(last_pc("continue.txt"), "PC:2925 Op:EA");
    EXPECT_EQ(read_file("counts.bin"), (Bytes{1, 1}));
    EXPECT_EQ(read_file("stack.bin"), (Bytes{0x17, 0x29}));   // the BRK's return address 2917
}

TEST(Vandor8, InvalidOpcodeGoesOnInFastRunAndStepsInDebugRun) {
    int status = run_vandor8("-m",
        "key Space\n"
        "type b\\r\ntype g 2920\\r\ntype b\\r\n"   // run_debug last ran the INC at 2920
        "type f 2930\\r\nwait 20000\n"
        "text fast.txt\nmem 3004 1 fast.bin\n"
        "key F2\ntype q\n"
        "type h 2930\\r\ntype g 2940\\r\ntype h ffff\\r\n"
        "type g\\r\n"                           // the JMP that reached the halt comes first
        "text debug.txt\nmem 3004 1 waiting.bin\n"
        "key F5\nmem 3004 1 stepped.bin\n"
        "key Esc\nwait 20000\nkey F2\ntype q\n"
        "text back.txt\n");
    EXPECT_EQ(status, 0) << file_text("err.txt");
    EXPECT_TRUE(contains("fast.txt", "Invalid Opcode (80) at address (2930) (From 2920)")) << file_text("fast.txt");
    EXPECT_EQ(byte_of("fast.bin"), 1);
    EXPECT_TRUE(contains("debug.txt", "Invalid Opcode (80) at address (2930) (From 2940)"))
        << file_text("debug.txt");
    EXPECT_EQ(byte_of("waiting.bin"), 1);
    EXPECT_EQ(byte_of("stepped.bin"), 2);
    EXPECT_EQ(last_line("back.txt"), "-");
}

// The run flags start with the halt address FFFF and the previous PC 00FF
// before any run has set them.
TEST(Vandor8, RunFlagsStartWithTheirProgramStartValues) {
    int status = run_vandor8("-m",
        "key Space\n"
        "type h\\r\n"
        "text halt.txt\n"
        "type f 2930\\r\nwait 20000\n"   // no debug run yet
        "text fast.txt\n"
        "key F2\ntype q\n");
    EXPECT_EQ(status, 0) << file_text("err.txt");
    EXPECT_EQ(row("halt.txt", 14), "-hHalt at : FFFF");
    EXPECT_TRUE(contains("fast.txt", "Invalid Opcode (80) at address (2930) (From 00FF)")) << file_text("fast.txt");
}

TEST(Vandor8, RunModeKeys) {
    int status = run_vandor8("-m",
        "key Space\n"
        "type g 2900\\r\nwait 100\n"
        "key F1\ntext help.txt\n"
        "key F6\ntext break.txt\n"
        "key F9\nwait 100\nmem 3000 2 reset.bin\n"
        "shot text1.png\nkey F3\nwait 100\nshot atom.png\n"
        "key F7\nwait 100\nshot atom2.png\ntext xray.txt\n"   // traced behind the Atom screen
        "key F7\nkey F3\nwait 100\ntext back80.txt\n"
        "key F8\nmem 3001 1 step1.bin\nkey F5\nkey F5\nmem 3001 1 step2.bin\ntext step.txt\n"
        "key Esc\nkey F2\ntype q\n"
        "type r\\r\ntext back.txt\n");
    EXPECT_EQ(status, 0) << file_text("err.txt");
    const Lines help = {"", "********** 6502 Emulator in Run mode **********", "  F2  Disk(ette) I/O Menu",
                        "  F5  trace", "  F6  break mode on/off", "  F7  xray (debug) mode on/off",
                        "  F8  step mode on/off", "  F9  Reset processor (BREAK)", ""};
    for (int r = 1; r <= 9; r++) EXPECT_EQ(row("help.txt", r), help[r - 1]) << r;
    EXPECT_EQ(row("help.txt", 10), status_line("Step mode OFF"));
    EXPECT_EQ(row("help.txt", 11), status_line("Xray mode OFF"));
    EXPECT_EQ(row("help.txt", 12), status_line("BreakDetect OFF"));
    EXPECT_EQ(row("break.txt", 12), status_line("BreakDetect ON"));
    // F9 resets to the alternate start 2A00, which counts in 3001.
    Bytes counts = read_file("reset.bin");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[1], 0);
    EXPECT_TRUE(file_text("atom.png") != file_text("text1.png"));
    // Each trace line went to the 80-column screen and the Atom screen came back.
    EXPECT_TRUE(file_text("atom2.png") == file_text("atom.png"));
    EXPECT_EQ(row("xray.txt", 17).substr(0, 6), "PC:2A0");
    EXPECT_EQ(row("back80.txt", 24).substr(0, 6), "PC:2A0");
    EXPECT_EQ(row("step.txt", 10), status_line("Step mode ON"));
    EXPECT_EQ(byte_of("step2.bin"), static_cast<uint8_t>(byte_of("step1.bin") + 1));
    EXPECT_EQ(last_pc("back.txt").substr(0, 6), "PC:2A0");
}

TEST(Vandor8, TraceLinesGoToTheDebugFile) {
    int status = run_vandor8("-m -d", "key Space\ntype x\\r\ntype s\\r\ntype g 2900\\r\nkey F5\n");
    EXPECT_EQ(status, 0) << file_text("err.txt");
    std::string trace = file_text("xray.xxx");
    Lines records;
    std::istringstream in(trace);
    for (std::string record; std::getline(in, record, '\n');) records.push_back(record);
    ASSERT_EQ(records.size(), 3u) << trace;   // text lines, each ending in LF
    EXPECT_EQ(trace.back(), '\n');
    EXPECT_EQ(trace.find('\r'), std::string::npos);
    EXPECT_EQ(records[0].substr(0, 13), "PC:2A00 Op:EE");   // the monitor's line on entry
    EXPECT_EQ(records[1].substr(0, 13), "PC:2903 Op:4C");
    EXPECT_EQ(records[2].substr(0, 13), "PC:2900 Op:EE");
}

TEST(Vandor8, DialogStoresEscAsACharacter) {
    // In vandor, Esc would cancel the dialog; here it is the file name.
    int status = run_vandor8("", "wait 1000\nkey F2\ntype 2\nkey Esc\ntype \\r\ntext dialog.txt\n");
    EXPECT_EQ(status, 0) << file_text("err.txt");
    EXPECT_EQ(row("dialog.txt", 6), std::string(19, ' ') + "Bestandsnaam : ←");
    EXPECT_EQ(row("dialog.txt", 8), std::string(19, ' ') + "!!! Bestand kan niet worden geopend !!!");
}

TEST(Vandor8, AtomRomsBootToBasic) {
    std::string roms = ROMS_DIR;
    if (!std::filesystem::exists(roms + "/akernel.rom")) GTEST_SKIP() << "no Atom ROMs in " << roms;
    enter_scratch_directory();
    write_text_file("VANDOR.INI", "[VANDOR8]\nADDRESS = F000\nLOADBIN = " + roms + "/akernel.rom\n"
                                  "ADDRESS = C000\nLOADBIN = " + roms + "/abasic.rom\n"
                                  "ADDRESS = D000\nLOADBIN = " + roms + "/afloat.rom\n");
    write_text_file("script.txt", "wait 2000000\ntype PRINT 2+2\\r\nwait 300000\natom screen.txt\n");
    int status = std::system(BIN_DIR "/vandor8 --script=script.txt >out.txt 2>err.txt");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << file_text("err.txt");
    EXPECT_EQ(row("screen.txt", 1), "ACORN ATOM" + std::string(22, ' '));
    EXPECT_EQ(row("screen.txt", 3), ">PRINT 2+2" + std::string(22, ' '));
    EXPECT_EQ(row("screen.txt", 4), "       4>" + std::string(23, ' '));
}

}  // namespace
