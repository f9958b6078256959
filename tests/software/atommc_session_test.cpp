// The AtoMMC2 ROM (A000 and E000 builds, unmodified) on the SD-card
// interface over a host folder: the boot, *CAT, *INFO, *LOAD, *SAVE, *RUN,
// *CHAIN, *CWD, BASIC's SAVE and LOAD, the MENU auto-run and /LIB, and
// paths that try to leave the folder.
#include <filesystem>

#include "tests/software/software_fixture.h"

namespace {
using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Both images must be there: the tests use the A000 and the E000 build, and if either is missing
// the whole suite is skipped.
bool mmc_roms_present() {
    return std::filesystem::exists(std::string(ROMS_DIR) + "/atommc3a.rom") &&
           std::filesystem::exists(std::string(ROMS_DIR) + "/atommc3e.rom");
}

// Puts a small card folder in the scratch directory for each test. The emulator gets that folder
// through --mmc, so a test can prepare files on the host and read back what the ROM saved.
class MmcRun : public SoftwareRun {
protected:
    void SetUp() override {
        SoftwareRun::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function only. Without this check the
        // files below would be written although the scratch directory was not entered.
        if (IsSkipped()) return;
        if (!mmc_roms_present()) GTEST_SKIP() << "AtoMMC ROMs not found in " << ROMS_DIR;
        std::filesystem::create_directories("card/GAMES");
        std::filesystem::create_directories("card/LIB");
        write_file("card/HELLO.ATM", hello_atm());
        write_file("card/CODE.ATM", code_atm());
        // Plain text without an .atm header; it gives GAMES an entry that *CAT can show.
        write_text_file("card/GAMES/README.TXT", "HI\r");
        // LDA #'T' / JSR OSWRCH / RTS
        write_file("card/LIB/TOOL", atm_file("TOOL", 0x3000, 0x3000, "\xA9\x54\x20\xF4\xFF\x60"));
        write_file("SECRET.TXT", atm_file("SECRET", 0x3000, 0x3000, "\x60"));   // beside the card: never read
    }
    std::string label() const { return std::string(program()) == "vandor8" ? "VANDOR8" : "VANDOR9"; }
    // The A000 build in the utility ROM window (bank 7 at reset).
    int run_a000(const std::string& script, const std::string& more = "") const {
        // `more` lands inside the [MMC] section, so it has to consist of whole "KEY = value"
        // lines, each with its newline.
        return run(script, "--mmc=card " + label() + " MMC",
                   "[MMC]\nROM = 7\nLOADBIN = " + std::string(ROMS_DIR) + "/atommc3a.rom\n" + more);
    }
    // Drops the blank rows below the last text, so an expected list can end at the prompt. Blank
    // rows between texts stay, such as the one under the banner.
    static Lines screen(const std::string& file) {
        Lines lines = text_lines(file);
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
};

TEST_P(MmcRun, CatalogueLoadRunChainAndSave) {
    // The order matters. *LOAD puts the code at 4000 only; *RUN then loads it at 3000, where both
    // *SAVE commands take their six bytes. The second *SAVE finds BLOCK on the card and waits for
    // the Y, typed without Return.
    ASSERT_EQ(run_a000("wait 2000000\n"
                       "type *CAT\\r\nwait 500000\n"
                       "type *INFO\\r\nwait 500000\natom cat.txt\n"
                       "type *LOAD CODE.ATM 4000\\r\nwait 300000\n"
                       "type *RUN CODE.ATM\\r\nwait 300000\n"
                       "type *CH.\"HELLO.ATM\"\\r\nwait 500000\n"
                       "type *SAVE \"BLOCK\" 3000 3006\\r\nwait 500000\n"
                       "atom first.txt\n"
                       "type *SAVE \"BLOCK\" 3000 3006\\r\nwait 500000\ntype Y\nwait 500000\n"
                       "type *CAT *.ATM\\r\nwait 500000\n"
                       "atom second.txt\nmem 4000 6 at4000.bin\n"),
              0);
    // *INFO shows load address, execution address and length in hex: HELLO's body of 20 bytes
    // gives 0014. Directories have no such numbers.
    EXPECT_EQ(screen("cat.txt"), (Lines{"ACORN ATOM + ATOMMC2", "", ">*CAT", "CODE.ATM", "<GAMES>", "HELLO.ATM",
                                        "<LIB>", ">*INFO", "CODE.ATM        3000 3000 0006", "<GAMES>",
                                        "HELLO.ATM       2900 C2B2 0014", "<LIB>", ">"}));
    Lines first = screen("first.txt");
    // An address given to *LOAD replaces the load address only: 4000 is shown with the header's
    // 3000 as execution address. The programs print no newline, so the next prompt follows their
    // output on the same row, as in "A>*CH.".
    Lines loads = {">*LOAD CODE.ATM 4000", "4000 3000 0006", ">*RUN CODE.ATM", "A>*CH.\"HELLO.ATM\"",
                   "2900 C2B2 0014", "HELLO>*SAVE \"BLOCK\" 3000 3006", "3000 3000 0006", ">"};
    // The screen has scrolled by now, so rows are compared from the bottom. This check keeps the
    // subtraction below from going before the first row.
    ASSERT_GE(first.size(), loads.size());
    EXPECT_EQ(Lines(first.end() - loads.size(), first.end()), loads) << ::testing::PrintToString(first);
    Lines second = screen("second.txt");
    ASSERT_GE(second.size(), 4u);
    // The pattern leaves out the directories and BLOCK, which has no extension.
    EXPECT_EQ(Lines(second.end() - 4, second.end()), (Lines{">*CAT *.ATM", "CODE.ATM", "HELLO.ATM", ">"}))
        << ::testing::PrintToString(second);
    EXPECT_NE(std::find(second.begin(), second.end(), "OVERWRITE (Y):Y"), second.end()) << ::testing::PrintToString(second);
    // *SAVE was given no execution address, and the start address 3000 is stored for it.
    std::vector<uint8_t> block = atm_file("BLOCK", 0x3000, 0x3000, "\xA9\x41\x20\xF4\xFF\x60");
    EXPECT_EQ(read_file("card/BLOCK"), block);
    // The header takes 22 bytes: 16 of name and three words of two. Memory holds only the body
    // after it.
    EXPECT_EQ(read_file("at4000.bin"), Bytes(block.begin() + 22, block.end()));
}

TEST_P(MmcRun, BasicRoundTripDirectoriesAndErrors) {
    // NEW comes before LOAD, so LIST can only show what came back from the card. The second *CWD
    // .. is typed in the card's root and must fail. TOOL is not in the root; it has to be found in
    // LIB.
    ASSERT_EQ(run_a000("wait 2000000\n"
                       "type 10 P.\"SAVED\"\\r\ntype SAVE \"PROG\"\\r\nwait 500000\n"
                       "type NEW\\r\ntype LOAD \"PROG\"\\r\nwait 500000\ntype LIST\\r\nwait 300000\n"
                       "atom basic.txt\n"
                       "type *CWD GAMES\\r\nwait 300000\ntype *CAT\\r\nwait 300000\n"
                       "type *CWD ..\\r\nwait 300000\ntype *CWD ..\\r\nwait 300000\natom dirs.txt\n"
                       "type *LOAD NOFILE\\r\nwait 300000\n"
                       "type *LOAD A.B.C\\r\nwait 300000\n"
                       "type *LOAD ../SECRET.TXT\\r\nwait 300000\n"
                       "type *TOOL\\r\nwait 300000\n"
                       "atom screen.txt\n"),
              0);
    struct Dump { const char* file; Lines tail; };
    const Dump dumps[] = {
        {"basic.txt", {">NEW", ">LOAD \"PROG\"", "2900 C2B2 000F", ">LIST", "   10 P.\"SAVED\"", ">"}},
        {"dirs.txt", {">*CWD GAMES", ">*CAT", "<.>", "<..>", "README.TXT", ">*CWD ..", ">*CWD ..", "NO PATH", "ERROR 192", ">"}},
        {"screen.txt", {">*LOAD NOFILE", "NOT FOUND", "ERROR 192", ">*LOAD A.B.C", "INVALID NAME", "ERROR 192",
                        ">*LOAD ../SECRET.TXT", "NO PATH", "ERROR 192", ">*TOOL", "T>"}},
    };
    for (const Dump& dump : dumps) {
        Lines lines = screen(dump.file);
        ASSERT_GE(lines.size(), dump.tail.size()) << ::testing::PrintToString(lines);
        // Only the end of each dump counts, as earlier commands may still be on the screen above
        // it.
        EXPECT_EQ(Lines(lines.end() - dump.tail.size(), lines.end()), dump.tail) << ::testing::PrintToString(lines);
    }
    Bytes prog = read_file("card/PROG");
    ASSERT_EQ(prog.size(), 22u + 15u);
    EXPECT_EQ(Bytes(prog.begin() + 16, prog.begin() + 22), (Bytes{0x00, 0x29, 0xB2, 0xC2, 0x0F, 0x00}));
}

TEST_P(MmcRun, MenuRunsAtShiftBreakOrAtEveryBreakAfterCfgBf) {
    // The length 25 is given because the text contains zero bytes, which would end it early. The
    // literal is split before END, as \x14 would otherwise take the E as a hex digit. The quote
    // mark after the string prints a newline, so the prompt gets its own row.
    write_file("card/MENU", atm_file("MENU", 0x2900, 0xC2B2, std::string("\x0D\x00\x0AP.\"MENU RUNS\"'\x0D\x00\x14" "END\x0D\xFF", 25)));
    // Shift goes down before F9 and stays down through the restart, so the ROM still finds it
    // pressed. The dump before that shows that a boot without Shift leaves MENU alone.
    ASSERT_EQ(run_a000("wait 2000000\natom plain.txt\n"
                       "press LShift\nkey F9\nwait 2000000\nrelease LShift\nwait 500000\natom shift.txt\n"),
              0);
    EXPECT_EQ(screen("plain.txt"), (Lines{"ACORN ATOM + ATOMMC2", "", ">"}));
    EXPECT_EQ(screen("shift.txt"), (Lines{"ACORN ATOM + ATOMMC2", "", ">*MENU", "MENU RUNS", ">"}));
    // Same card and script start, without Shift: the configuration value alone makes MENU run.
    ASSERT_EQ(run_a000("wait 2000000\natom plain.txt\n", "MMCCONFIG = BF\n"), 0);
    EXPECT_EQ(screen("plain.txt"), (Lines{"ACORN ATOM + ATOMMC2", "", ">*MENU", "MENU RUNS", ">"}));
}

TEST_P(MmcRun, TheE000BuildStartsWithStarDos) {
    // The card commands are typed after *DOS, which starts this build. A missing file gives error
    // 161 here, where the A000 build gives 192.
    ASSERT_EQ(run("wait 2000000\ntype *DOS\\r\nwait 1000000\ntype *CAT GAMES\\r\nwait 500000\n"
                  "type *LOAD NOFILE\\r\nwait 300000\ntype *RUN CODE.ATM\\r\nwait 300000\natom screen.txt\n",
                  "--mmc=card " + label() + " MMCE",
                  "[MMCE]\nADDRESS = E000\nLOADBIN = " + std::string(ROMS_DIR) + "/atommc3e.rom\nMMCCONFIG = DF\n"),
              0);
    EXPECT_EQ(screen("screen.txt"), (Lines{"ACORN ATOM + ATOMMC2", "", ">*DOS", ">*CAT GAMES", "<.>", "<..>",
                                           "README.TXT", ">*LOAD NOFILE", "NOT FOUND", "ERROR 161", ">*RUN CODE.ATM",
                                           "A>"}));
}

TEST_P(MmcRun, AFolderThatIsNoDirectoryEndsTheStartAndNoRomMeansNoInterrupt) {
    // The start fails with status 1, and the message names the program and the folder.
    EXPECT_EQ(run("wait 10\n", "--mmc=nowhere"), 1);
    Bytes output = read_file("output.txt");
    EXPECT_NE(std::string(output.begin(), output.end()).find(std::string(program()) + ": nowhere: "),
              std::string::npos);
    // Without the ROM at A000 the interface raises no start-up interrupt,
    // which nothing would answer: the Atom boots as without the interface.
    ASSERT_EQ(run("wait 2000000\natom screen.txt\n", "--mmc=card"), 0);
    EXPECT_EQ(screen("screen.txt"), (Lines{"ACORN ATOM", "", ">"}));
    output = read_file("output.txt");
    // DF in the E000 test clears this same bit 5; here the program does it by itself and reports
    // it.
    EXPECT_NE(std::string(output.begin(), output.end()).find("config bit 5 cleared"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Builds, MmcRun, SOFTWARE_SETUPS);
}  // namespace
