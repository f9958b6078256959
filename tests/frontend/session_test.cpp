// Whole runs of vandor and vandor8 without a window: the Atom's ROMs boot
// and run BASIC typed by a script; the function keys, the debug stops, the
// command line, the printer and the script's own checks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {
// There is no label line in this text, so it can follow any label. ROMS_DIR has to be a macro that
// expands to a string literal, since it is joined to its neighbours at compile time.
const std::string ROM_PROFILE =
    "ADDRESS = F000\nLOADBIN = " ROMS_DIR "/akernel.rom\n"
    "ADDRESS = C000\nLOADBIN = " ROMS_DIR "/abasic.rom\n"
    "ADDRESS = D000\nLOADBIN = " ROMS_DIR "/afloat.rom\n";

// Gives each test a temporary directory of its own. A test writes its input files there, run()
// starts the real program in it, and the test then examines status, errors and the dumps that the
// script wrote.
class Session : public ::testing::Test {
protected:
    std::string directory;
    // The value -1 means that no normal exit has been seen, and it differs from the codes 0, 1 and
    // 2 that the tests expect.
    int status = -1;
    std::string errors;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vandor_session_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + directory + "'";
        if (system(command.c_str()) != 0) ADD_FAILURE();
    }
    std::string path(const std::string& name) const { return directory + "/" + name; }
    // Binary mode and a std::string carry zero bytes and line ends through unchanged, which the
    // machine code images need.
    void file(const std::string& name, const std::string& content) const {
        std::ofstream out(path(name), std::ios::binary);
        out << content;
    }
    // A file that does not exist reads as an empty string, so a comparison with "" cannot tell it
    // from an empty file. Where that matters, use exists().
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& name) const { return std::ifstream(path(name)).good(); }
    // Line `n` (from 1) of a dump.
    std::string line(const std::string& name, int n) const {
        std::istringstream text(read(name));
        std::string result;
        for (int i = 0; i < n; i++)
            if (!std::getline(text, result)) return "<missing>";
        return result;
    }
    void run(const std::string& words, const std::string& script, const std::string& program = "vandor",
             const std::string& environment = "") {
        // Overwrites the script of an earlier run in the same test. Dumps from earlier runs stay
        // in the directory, so a test that reuses a dump's name relies on the new run writing it
        // again.
        file("script.txt", script);
        // The shell splits words into arguments, so a single string can hold several options. The
        // environment text stands directly before the program and holds for that command alone,
        // leaving the test process unchanged.
        std::string command = "cd '" + directory + "' && " + environment + " " BIN_DIR "/" + program +
                              " --script=script.txt " + words + " >stdout.txt 2>stderr.txt";
        // system() returns a wait status, not an exit code, so it has to be unpacked before it can
        // be compared. The redirected error output is read after the program has ended and is
        // therefore complete.
        int raw = system(command.c_str());
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        errors = read("stderr.txt");
    }
    // False when the Atom's ROM images are not where the build expects them.
    bool atom_rom_profile() {
        // Both labels get the same images, so one file serves vandor and vandor8. It is written
        // even when the result is false, and only the kernel image is looked for.
        file("VANDOR.INI", "[VANDOR9]\n" + ROM_PROFILE + "[VANDOR8]\n" + ROM_PROFILE);
        return std::ifstream(ROMS_DIR "/akernel.rom").good();
    }
    // A profile that starts the machine at 2900 in a program of our own.
    void program_profile(const std::string& code, const std::string& more = "") {
        // ALTBOOT and ADDRESS have to name the same place, since the machine starts where the code
        // was loaded. Jump targets in the code must therefore count from 2900.
        file("prog.bin", code);
        file("VANDOR.INI", "[VANDOR9]\nALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = prog.bin\n" + more);
    }
};

// Machine code and other bytes that hold zeros.
std::string bytes(std::initializer_list<int> values) {
    // Built byte by byte because a std::string made from a plain literal stops at the first zero:
    // EE 00 30 would come out as one character instead of three.
    std::string result;
    for (int value : values) result += static_cast<char>(value);
    return result;
}

// Fills a text up to the 32 columns of an Atom row, so "ACORN ATOM" gets 22 blanks. The text must
// not be longer than 32: the unsigned subtraction would wrap round and the string constructor
// would throw.
std::string pad32(const std::string& text) { return text + std::string(32 - text.size(), ' '); }

TEST_F(Session, AtomBootsAndBasicAnswers) {
    if (!atom_rom_profile()) GTEST_SKIP() << "no Atom ROMs in " ROMS_DIR;
    // The doubled backslash leaves \r for the script to turn into the Return key. Its waits count
    // instructions in decimal, while the mem command takes its start and length in hexadecimal.
    run("", "# the kernel shows its prompt after some 3000 instructions\n"
            "wait 2000000\natom boot.txt\ntext pc.txt\n"
            "type PRINT 2+2\\r\nwait 300000\natom sum.txt\nshot screen.png\nmem 8000 200 video.bin\n");
    ASSERT_EQ(status, 0) << errors;
    EXPECT_EQ(line("boot.txt", 1), pad32("ACORN ATOM"));
    EXPECT_EQ(line("boot.txt", 3), pad32(">"));
    EXPECT_EQ(line("boot.txt", 16), pad32(""));
    EXPECT_EQ(line("boot.txt", 17), "<missing>");
    EXPECT_EQ(line("sum.txt", 3), pad32(">PRINT 2+2"));
    // The number is right-aligned in eight columns, and PRINT adds no new line, so the next prompt
    // follows on the same row.
    EXPECT_EQ(line("sum.txt", 4), pad32("       4>"));
    // The PC itself shows the 80-column screen: empty but for the bank digit.
    EXPECT_EQ(line("pc.txt", 1), std::string(79, ' ') + "7");
    // The dump of the PC screen drops trailing blanks, so an empty row is "" and not 80 spaces.
    // There are 25 rows.
    EXPECT_EQ(line("pc.txt", 25), "");
    EXPECT_EQ(line("pc.txt", 26), "<missing>");
    std::string video = read("video.bin");
    // 32 columns by 16 rows are 512 bytes, 200 in hexadecimal. The ASSERT also guards the indexing
    // that follows.
    ASSERT_EQ(video.size(), 0x200u);
    // Video memory does not hold ASCII for letters: A is stored as 01, while the prompt sign below
    // keeps its ASCII code.
    EXPECT_EQ(video[0], 0x01);        // A
    EXPECT_EQ(video[0x40], '>');      // the prompt on the third row
    // A PNG file begins with the byte 89 and then these three letters, so the comparison starts at
    // 1.
    EXPECT_EQ(read("screen.png").substr(1, 3), "PNG");
}

TEST_F(Session, BasicProgramRunsAndLists) {
    if (!atom_rom_profile()) GTEST_SKIP() << "no Atom ROMs in " ROMS_DIR;
    run("", "wait 2000000\n"
            "type 10 FOR I=1 TO 3\\r\ntype 20 PRINT I'\\r\ntype 30 NEXT I\\r\ntype 40 END\\r\n"
            "type RUN\\r\nwait 500000\ntype LIST\\r\nwait 500000\natom screen.txt\nquit\n");
    ASSERT_EQ(status, 0) << errors;
    const char* expected[] = {"ACORN ATOM", "", ">10 FOR I=1 TO 3", ">20 PRINT I'", ">30 NEXT I", ">40 END",
                              ">RUN", "       1", "       2", "       3", ">LIST", "   10 FOR I=1 TO 3",
                              "   20 PRINT I'", "   30 NEXT I", "   40 END", ">"};
    // The listing is sized to fill all 16 rows exactly. One more line of output would scroll the
    // title off the top and shift every comparison.
    for (int i = 0; i < 16; i++) EXPECT_EQ(line("screen.txt", i + 1), pad32(expected[i])) << i;
}

TEST_F(Session, F3SwitchesScreensAndRedrawsTheAtomScreen) {
    if (!atom_rom_profile()) GTEST_SKIP() << "no Atom ROMs in " ROMS_DIR;
    // F3 is pressed five times in all, and the screen changes each time. The dumps atom1, atom2
    // and atom3 follow the first, third and fifth press, and text2 the second. The wait after a
    // key gives the program time to act on it before the shot.
    run("", "wait 2000000\nshot text.png\n"
            "key F3\nwait 1000\nshot atom1.png\ntext saved.txt\n"
            "key F3\nwait 1000\nshot text2.png\n"
            "type x\nwait 100000\n"   // drawn into video memory only
            "key F3\nwait 1000\nshot atom2.png\n"
            "key F3\nkey F3\nwait 1000\nshot atom3.png\n");
    ASSERT_EQ(status, 0) << errors;
    EXPECT_NE(read("atom1.png"), read("text.png"));
    EXPECT_EQ(read("text2.png"), read("text.png"));
    EXPECT_NE(read("atom2.png"), read("atom1.png"));   // the x typed meanwhile shows
    EXPECT_EQ(read("atom3.png"), read("atom2.png"));
    // This dump was taken while the Atom screen was showing, yet it must still hold the 80-column
    // text with the bank digit.
    EXPECT_EQ(line("saved.txt", 1), std::string(79, ' ') + "7");
}

TEST_F(Session, F9StartsAtTheAlternateAddressAndCtrlF9ThroughTheResetVector) {
    // 2900: INC 3000, loop; 2A00: INC 3001, loop; the reset vector points at 2A00.
    file("alt.bin", bytes({0xEE, 0x00, 0x30, 0x4C, 0x03, 0x29}));
    // Addresses are stored low byte first. INC takes three bytes, so the jump sits at 2A03 and
    // goes to itself, and the counter rises once per start.
    file("std.bin", bytes({0xEE, 0x01, 0x30, 0x4C, 0x03, 0x2A}));
    file("vector.bin", bytes({0x00, 0x2A}));
    file("VANDOR.INI", "[VANDOR9]\nALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = alt.bin\n"
                       "ADDRESS = 2A00\nLOADBIN = std.bin\nADDRESS = FFFC\nLOADBIN = vector.bin\n");
    // The counters at 3000 and 3001 tell which start was taken, and memory survives the restarts.
    // F9 alone raises 3000, and with Ctrl held it raises 3001. In the last step Ctrl goes up
    // before F9 does.
    run("", "wait 1000\nmem 3000 2 start.bin\n"
            "key F9\nwait 1000\nmem 3000 2 f9.bin\n"
            "press Ctrl\nkey F9\nrelease Ctrl\nwait 1000\nmem 3000 2 ctrlf9.bin\n"
            "press Ctrl\npress F9\nwait 1000\nrelease Ctrl\nwait 1000\nrelease F9\nwait 1000\n"
            "mem 3000 2 early.bin\n");
    ASSERT_EQ(status, 0) << errors;
    // The length is given because the second byte is zero and would otherwise be lost.
    EXPECT_EQ(read("start.bin"), std::string("\x01\x00", 2));
    EXPECT_EQ(read("f9.bin"), std::string("\x02\x00", 2));
    EXPECT_EQ(read("ctrlf9.bin"), std::string("\x02\x01", 2));
    // Only 3000 went up, from 2 to 3. The start is therefore chosen when F9 is released: had
    // pressing it decided, 3001 would have risen to 2.
    EXPECT_EQ(read("early.bin"), std::string("\x03\x01", 2));   // Ctrl let go before F9
}

TEST_F(Session, InvalidOpcodeStopsInTheMonitor) {
    // EA is a NOP, so in the first row 2900 runs and 03 is met at 2901 with 2900 as the previous
    // address. In the second row no instruction has run before, and the message shows 00FF.
    struct Case { std::string code; const char* message; };
    const Case cases[] = {
        {bytes({0xEA, 0x03}), "Invalid Opcode (03) at address (2901) (From 2900)"},
        {bytes({0x03}), "Invalid Opcode (03) at address (2900) (From 00FF)"},
    };
    for (const Case& c : cases) {
        program_profile(c.code);
        run("", "wait 100\ntext screen.txt\n");
        // A machine stopped in the monitor is not a failure of the program, so the script still
        // runs to its end and the exit status is 0.
        EXPECT_EQ(status, 0) << errors;
        std::string screen = read("screen.txt");
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        EXPECT_NE(screen.find("Step mode ON"), std::string::npos) << screen;
    }
}

TEST_F(Session, F5HaltsAtTheHaltAddressAndXrayTracesToTheDebugFile) {
    // 2900: INC 3000; JMP 2900.
    program_profile(bytes({0xEE, 0x00, 0x30, 0x4C, 0x00, 0x29}));
    // The script opens the monitor with F6, sets the halt address to 2903 and switches tracing on.
    // The file name follows -d without a space.
    run("-dtrace.txt", "wait 1000\nkey F6\ntype h2903\\r\ntype x\\r\ntype f\\r\nwait 1000\n"
                       "key F5\nwait 1000\n"
                       "text screen.txt\ntype q\\r\n");
    ASSERT_EQ(status, 0) << errors;
    std::string trace = read("trace.txt");
    // This has to be an ASSERT, because calling back() on an empty string further down is
    // undefined.
    ASSERT_FALSE(trace.empty());
    // Text lines ending in LF, without the screen's carriage return.
    EXPECT_EQ(trace.find('\r'), std::string::npos);
    EXPECT_EQ(trace.back(), '\n');
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // file begins with "PC:".
    EXPECT_EQ(trace.rfind("PC:", 0), 0u) << trace;
    EXPECT_NE(trace.find("\nPC:2900 Op:EE  A:00 X:00 Y:00 SP:FF P:"), std::string::npos) << trace;
    // Together with the line before, this shows both instructions of the loop in the trace, each
    // at the start of a line.
    EXPECT_NE(trace.find("\nPC:2903 Op:4C  "), std::string::npos) << trace;
    std::string screen = read("screen.txt");
    EXPECT_NE(screen.find("Xray mode ON"), std::string::npos) << screen;
}

TEST_F(Session, QuitFromTheMonitorLetsOneMoreInstructionRun) {
    // 2900: INC 3000; JMP 2900.  2906: INC 3001; INC 3002; INC 3003; loop.
    program_profile(bytes({0xEE, 0x00, 0x30, 0x4C, 0x00, 0x29, 0xEE, 0x01, 0x30, 0xEE, 0x02, 0x30,
                           0xEE, 0x03, 0x30, 0x4C, 0x0F, 0x29}));
    // The halt address 2909 is the second INC. Starting at 2906, the first INC runs and sets 3001
    // to 1, then the machine halts. After q the INC at 2909 still runs and sets 3002 to 1, while
    // 290C is not reached and 3003 stays 0.
    run("", "wait 1000\nkey F5\nkey F6\ntype h2909\\r\ntype g2906\\r\ntype q\\r\nmem 3001 3 after.bin\n");
    ASSERT_EQ(status, 0) << errors;
    EXPECT_EQ(read("after.bin"), std::string("\x01\x01\x00", 3));   // halted before 2909, which still ran
}

TEST_F(Session, QuitFromTheFileMenuEndsTheRunAndClosesThePrinter) {
    // 2900: send "HI" to the printer port, then loop.
    program_profile("\xA9\x48\x8D\x01\xB8\xA9\x49\x8D\x01\xB8\x4C\x0A\x29");
    // F2 opens the menu and q ends the run there, with three script lines still to come. Reading
    // HI back shows that the printer file was written out by the time the program ended.
    run("-pprinted.txt", "wait 1000\nkey F2\ntype q\nwait 1000\nkey F3\nmem 2900 1 after.bin\n");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(read("printed.txt"), "HI");
    // Keys and waits after the end of the run are dropped; dumps still show
    // the machine as the run left it.
    EXPECT_EQ(read("after.bin"), "\xA9");
}

TEST_F(Session, DosPrinterDeviceIsThePrintSpooler) {
    // The string can be a plain literal because the code contains no zero byte. The final jump
    // goes to 290A, its own address, after two blocks of five bytes.
    program_profile("\xA9\x48\x8D\x01\xB8\xA9\x49\x8D\x01\xB8\x4C\x0A\x29");
    ASSERT_EQ(system(("mkdir '" + path("bin") + "'").c_str()), 0);
    file("bin/lp", "#!/bin/sh\ncat > \"$SPOOLED\"\n");
    ASSERT_EQ(system(("chmod +x '" + path("bin/lp") + "'").c_str()), 0);
    // The test's bin directory comes first in PATH so that its lp is found before a real one. The
    // system directories stay in PATH because the script calls cat.
    run("-p", "wait 1000\ntext screen.txt\n", "vandor",
        "SPOOLED='" + path("spooled.txt") + "' PATH='" + path("bin") + ":/usr/bin:/bin'");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(read("spooled.txt"), "HI");

    // With no lp to be found, the run has to go on to a normal end and only warn that the output
    // is lost.
    run("-p", "wait 1000\n", "vandor", "PATH=/nonexistent");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("printer output is dropped"), std::string::npos);
}

TEST_F(Session, CommandLineWords) {
    struct Case {
        // These words reach the shell unquoted and are split at the blanks. Options start with a
        // minus or a slash and may be in capitals, as /M shows.
        const char* words;
        std::string screen_has;     // in the start-up messages ("" for none)
        // The last byte tells which profile ran: only [VANDOR9] loads the 44 at 4000. The row with
        // MYLABEL therefore ends in 00. The row with LAST ends in 44, because that label is not
        // found and the default profile is used.
        std::string memory;         // 2900, 3000, 3001, 4000 after the run
    };
    // prog.bin (at 2F00, run first) selects bank 3 and copies A000 to 3001.
    const Case cases[] = {
        {"-b2900 game.bin -i rom.hex MYLABEL", "", std::string("\x11\x33\x00\x00", 4)},
        {"-b2900 game.bin -b3000 game.bin", "", std::string("\x11\x11\x00\x44", 4)},
        {"-m -r3 -bA000 rom.bin", "Eprom selected : 3", std::string("\x00\x00\x77\x44", 4)},
        {"-m -r10", "Eprom selected : 16", std::string("\x00\x00\x00\x44", 4)},
        {"-x -m LAST", "File/Label 'LAST' not found", std::string("\x00\x00\x00\x44", 4)},
        {"/M", "Press any key to continue", std::string("\x00\x00\x00\x44", 4)},
        {"-p /m", "Printer = lp", std::string("\x00\x00\x00\x44", 4)},
    };
    file("game.bin", "\x11");
    file("rom.bin", "\x77");
    // The record puts one byte, 33, at 3000. Its checksum brings the sum of all bytes to zero: 01
    // + 30 + 00 + 00 + 33 is 64, and 64 + 9C is 100.
    file("rom.hex", ":01300000339C\n:00000001FF\n");
    file("mark.bin", "\x44");
    // Writing 3 to BFFF selects the bank, then A000 is read and stored at 3001. With -r3 -bA000
    // rom.bin the image is in bank 3, so 77 arrives there. In the other rows that bank is empty
    // and the result is 00.
    file("prog.bin", bytes({0xA9, 0x03, 0x8D, 0xFF, 0xBF, 0xAD, 0x00, 0xA0, 0x8D, 0x01, 0x30, 0x4C, 0x0B, 0x2F}));
    // [LAST] has to stay at the very end without a line end, since the row that names it depends
    // on a label with nothing after it. MYLABEL runs the same program but leaves out mark.bin.
    file("VANDOR.INI", "[VANDOR9]\nALTBOOT = 2F00\nADDRESS = 2F00\nLOADBIN = prog.bin\n"
                       "ADDRESS = 4000\nLOADBIN = mark.bin\n"
                       "[MYLABEL]\nALTBOOT = 2F00\nADDRESS = 2F00\nLOADBIN = prog.bin\n"
                       "[LAST]");
    for (const Case& c : cases) {
        // The first script line runs at the start-up pause of -m.
        run(c.words, "text start.txt\nkey Space\nwait 1000\nmem 2900 1 a.bin\nmem 3000 2 b.bin\nmem 4000 1 c.bin\n",
            "vandor", "PATH=/nonexistent");
        EXPECT_EQ(status, 0) << c.words << errors;
        // The three dumps add up to one, two and one bytes in the order of the memory field. A
        // dump that was not written would make the string shorter and fail the comparison.
        EXPECT_EQ(read("a.bin") + read("b.bin") + read("c.bin"), c.memory) << c.words;
        if (!c.screen_has.empty()) {
            EXPECT_NE(read("start.txt").find(c.screen_has), std::string::npos) << c.words << read("start.txt");
        }
    }
}

TEST_F(Session, TitleBoxThenTheStartMessagesInTheirOrder) {
    // MODE = D in the profile brings the start-up pause without -m on the command line. The
    // script's first line therefore runs while the title is still showing, and Space then lets the
    // program go on.
    file("VANDOR.INI", "[VANDOR9]\nMODE = D\n");
    run("-dtrace.txt -pout.prn", "text start.txt\nkey Space\n");
    ASSERT_EQ(status, 0) << errors;
    const std::string indent(17, ' ');
    // The box is 46 columns wide. With 17 blanks before it and 16 after it, the bank digit lands
    // in column 80. The padding counts columns, since the frame characters take several bytes each
    // in UTF-8.
    const std::string title[] = {
        indent + "╔════════════════════════════════════════════╗" + std::string(16, ' ') + "7",
        indent + "║ ┌────────────────────────────────────────┐ ║",
        indent + "║ │   Vandor         version 0.9ß          │ ║",
        indent + "║ │         with R65C02 Processor          │ ║",
        indent + "║ └────────────────────────────────────────┘ ║",
    };
    for (int i = 0; i < 5; i++) EXPECT_EQ(line("start.txt", i + 1), title[i]) << i;
    EXPECT_EQ(line("start.txt", 6), indent + "╠══════╦  ┌────────────────────────┐  ╦══════╣");
    // The credit lines are our own; the panels beside them are not.
    EXPECT_EQ(line("start.txt", 7).rfind(indent + "║ACORN ║  │", 0), 0u);
    EXPECT_EQ(line("start.txt", 8).rfind(indent + "║ATOM  ║  │", 0), 0u);
    EXPECT_EQ(line("start.txt", 9), indent + "║>     ║  └────────────────────────┘  ║>     ║");
    EXPECT_EQ(line("start.txt", 10), indent + "╚══════╩══════════════════════════════╩══════╝");
    // Debug file, printer, then the pause: from row 11 on.
    EXPECT_EQ(line("start.txt", 11), "Debug file = trace.txt");
    EXPECT_EQ(line("start.txt", 12), "Printer = out.prn");
    EXPECT_EQ(line("start.txt", 13), "");
    EXPECT_EQ(line("start.txt", 15), "Press any key to continue");
}

TEST_F(Session, FatalStartUpErrorsReachStandardErrorWithStatusOne) {
    // A null in profiles means that no VANDOR.INI is written for that row.
    struct Case { const char* words; const char* profiles; const char* message; };
    const Case cases[] = {
        {"", nullptr, "\nCan't open VANDOR.INI\n"},
        {"NOPE", "[VANDOR9]\n", "Label [NOPE] not found\n"},
        {"missing.bin", "[VANDOR9]\n", "Label [MISSING.BIN] not found\n"},   // a mistyped file is a label
        {"missing.bin", "[VANDOR9]\n", "vandor: missing.bin: no such file, and no such label in VANDOR.INI\n"},
        // A file that the command line names but does not load is a fault.
        {"game.bin", "[VANDOR9]\n", "vandor: game.bin: not loaded: -b or -i must come before the file\n"},
        {"-r3 game.bin", "[VANDOR9]\n", "vandor: game.bin: not loaded: -b or -i must come before the file\n"},
        {"-i bad.hex", "[VANDOR9]\n", "vandor: bad.hex: record 1: checksum error\n"},
        {"-b2900 folder", "[VANDOR9]\n", "vandor: folder: Is a directory\n"},
        {"-d/nonexistent/trace.txt", "[VANDOR9]\n", "Debug file can't open\n"},
        {"-p/nonexistent/out.prn", "[VANDOR9]\n", "Print file can't open\n"},
    };
    file("game.bin", "\x11");
    // The bytes before the checksum add up to 16 in hexadecimal, so EA would be right and EB is
    // one too many.
    file("bad.hex", ":0104000011EB\n:00000001FF\n");
    ASSERT_EQ(system(("mkdir '" + path("folder") + "'").c_str()), 0);
    for (const Case& c : cases) {
        // The rows share a directory and nothing deletes the file between them. The row that
        // expects VANDOR.INI to be missing must therefore stay first.
        if (c.profiles) file("VANDOR.INI", c.profiles);
        run(c.words, "wait 10\n");
        EXPECT_EQ(status, 1) << c.words;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.words << ": " << errors;
    }
}

// The run clears the start-up screen at once, so these reach the real
// standard error stream as well, and the program goes on.
TEST_F(Session, StartUpWarningsReachStandardErrorToo) {
    // 70 characters exceed the limit of 63 named in the messages, both for the profile's PRINTER
    // key and for -p.
    const std::string long_name(70, 'x');
    struct Case { std::string words; std::string profiles; std::string message; };
    const Case cases[] = {
        {"", "[VANDOR9]\nCOLOUR = red\n", "Unknown parameter : COLOUR = red\n"},
        {"", "[VANDOR9]\nPRINTER = " + long_name + "\n", "Printer name too long (max 63 characters): " + long_name + "\n"},
        {"-p" + long_name, "[VANDOR9]\n", "File name too long (max 63 characters): " + long_name + "\n"},
        // A profile's loads go on after a fault; a missing LOADBIN image is
        // passed over quietly (the default profiles name the user's ROMs).
        {"", "[VANDOR9]\nLOADHEX = bad.hex\n", "vandor: bad.hex: record 1: checksum error\n"},
        {"", "[VANDOR9]\nLOADHEX = gone.hex\n", "vandor: gone.hex: No such file or directory\n"},
        {"", "[VANDOR9]\nLOADBIN = gone.rom\n", ""},
    };
    file("bad.hex", ":0104000011EB\n:00000001FF\n");
    for (const Case& c : cases) {
        file("VANDOR.INI", c.profiles);
        run(c.words, "wait 10\n");
        // These faults are warnings: unlike the fatal errors of the test above, they let the
        // script finish with status 0.
        EXPECT_EQ(status, 0) << c.words << errors;
        // An empty message asks for complete silence. A search for "" would succeed in any output,
        // so this row needs an exact comparison.
        if (c.message.empty()) EXPECT_EQ(errors, "") << c.profiles;
        else EXPECT_NE(errors.find(c.message), std::string::npos) << c.profiles << ": " << errors;
    }
}

TEST_F(Session, ScriptFaultsNameTheLineAndEndWithStatusTwo) {
    // The script is a std::string because one row contains a zero byte. That row gives its length,
    // 9, to keep the characters after the zero.
    struct Case { std::string script; const char* message; };
    const Case cases[] = {
        {"wait 10\nbogus\n", "script.txt line 2: unknown command bogus"},
        {"# comment\n\nkey Foo\n", "line 3: unknown key Foo"},
        {"wait ten\n", "line 1: bad number"},
        {"mem 8000 zz out.bin\n", "line 1: bad number"},
        {"mem 8000 200\n", "line 1: expected START LENGTH FILE after mem"},
        {"type caf\xC3\xA9\n", "line 1: cannot type the byte C3"},
        {std::string("type a\0b\n", 9), "line 1: cannot type the byte 00"},
        {"wait 10\ntext /nonexistent/screen.txt\n", "line 2: cannot write /nonexistent/screen.txt"},
    };
    // A label with no keys is enough here, as the faults lie in the script and not in the
    // machine's set-up.
    file("VANDOR.INI", "[VANDOR9]\n");
    for (const Case& c : cases) {
        run("", c.script);
        EXPECT_EQ(status, 2) << c.script;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.script << ": " << errors;
    }
}

TEST_F(Session, SpeedPacesTheMachineAgainstTheClock) {
    // INC 3000 (6 cycles) and JMP (3 cycles): 2 000 000 instructions are
    // 9 000 000 cycles, 0.9 s at ten times a 1 MHz Atom.
    program_profile(bytes({0xEE, 0x00, 0x30, 0x4C, 0x00, 0x29}));
    // Measures the whole run by the clock, including the start of the shell and the program. A
    // steady clock is used so that a change of the system time cannot distort the result.
    auto timed = [&](const std::string& words) {
        auto start = std::chrono::steady_clock::now();
        run(words, "wait 2000000\n");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double unpaced = timed("");
    EXPECT_EQ(status, 0) << errors;
    double paced = timed("--speed=10");
    EXPECT_EQ(status, 0) << errors;
    // The unpaced run is compared with the paced one, not with a fixed
    // time: under the sanitizers on a busy machine it takes longer alone.
    EXPECT_LT(unpaced, paced);
    // The paced run should take about 0.9 s: 9 000 000 cycles at 10 000 000 a second. The lower
    // limit leaves a little room, and the upper one is wide for slow machines.
    EXPECT_GT(paced, 0.8);
    EXPECT_LT(paced, 10.0);
}

TEST_F(Session, Vandor8BootsAndItsMaintenanceModeStartsTheMonitor) {
    if (!atom_rom_profile()) GTEST_SKIP() << "no Atom ROMs in " ROMS_DIR;
    run("", "wait 2000000\natom boot.txt\n", "vandor8");
    ASSERT_EQ(status, 0) << errors;
    EXPECT_EQ(line("boot.txt", 3), pad32(">"));
    // Here -d has no file name, so the trace goes to xray.xxx in the current directory. The first
    // dump is taken at the start-up pause, and the second after Space and a short run, when the
    // monitor should be open.
    run("-m -d", "text start.txt\nkey Space\nwait 1000\ntext monitor.txt\n", "vandor8");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_TRUE(exists("xray.xxx"));
    EXPECT_NE(read("start.txt").find("Press any key to continue"), std::string::npos);
    EXPECT_NE(read("monitor.txt").find("Maintenance mode"), std::string::npos) << read("monitor.txt");
}
}  // namespace
