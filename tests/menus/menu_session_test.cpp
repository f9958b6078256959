// F1 and F2 inside a running emulator on the Atom's ROMs: the menus over
// the Atom's graphics screen, the program dialogs against BASIC's program
// area, and a disk image made by the disk dialog used by the Atom's DOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/monitor/test_host.h"
#include "tests/monitor/vandor_run.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// The first `count` lines of a screen dump, and that the rest is blank.
Lines top_lines(const std::string& file, size_t count) {
    // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void. A dump
    // of the wrong length is reported but does not stop here: the loop stays within the rows read,
    // and resize pads a short dump with empty rows for the caller's comparison.
    Lines lines = text_lines(file);
    EXPECT_EQ(lines.size(), 25u) << file;
    for (size_t i = count; i < lines.size(); i++) EXPECT_EQ(lines[i], "") << file << " row " << i + 1;
    lines.resize(count);
    return lines;
}

// Skipping in SetUp keeps the test body from running at all, so a machine without the ROMs reports
// these tests as skipped and not as failed.
class MenuSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!atom_roms_present()) GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
    }
};

// Neither menu may leave a trace on the picture, a diagonal line in graphics mode. It is captured
// before the help, after the help and after the file menu; the text dumps in between catch what
// the menus draw.
TEST_F(MenuSession, HelpAndFileMenuOverTheAtomGraphicsScreen) {
    enter_scratch_directory();
    // The doubled backslash hands the script the two characters it turns into Enter, while the
    // plain \n ends a script line. Space closes the help, 7 is not a choice in the file menu, and
    // Esc leaves it.
    int status = run_vandor_script(
        "wait 2000000\n"
        "type clear 4\\r\n"
        "type move 0,0;draw 255,191\\r\n"
        "wait 500000\n"
        "key F3\n"
        "shot before.png\n"
        "key F1\n"
        "text help.txt\n"
        "key Space\n"
        "shot after_help.png\n"
        "key F2\n"
        "text menu.txt\n"
        "type 7\n"
        "text menu_again.txt\n"
        "key Esc\n"
        "shot after_menu.png\n");
    EXPECT_EQ(status, 0);
    // The help fills 23 rows, so top_lines also checks that rows 24 and 25 are blank.
    EXPECT_EQ(top_lines("help.txt", 23),
              (Lines{
                  "                    ╔══════════════════════════════╗",
                  "                    ║     Acorn Atom Help Menu     ║",
                  "                    ╚══════════════════════════════╝",
                  "",
                  "      F1 = Dit HELP Menu",
                  "      F2 = Bestands Invoer, uitvoer en verlaten Vandor",
                  "      F3 = Omschakelen tussen 80 Koloms en 32 Koloms/Grafics",
                  "      F9 = Atom Break toets, springt naar alternatief adres",
                  " Ctrl-F9 = Atom Break toets, springt naar standaard   adres",
                  "",
                  "      INS = Atom COPY toets",
                  "      ALT = Atom REPT (repeat) toets",
                  "",
                  "      BFFE is schakel adres voor 80/32 koloms mode",
                  "      B010 schrijf/lees byte op  80 koloms scherm",
                  "      B011 schrijf/lees cursor positie in 80 koloms mode",
                  "      B012 schrijf/lees cursor regel in 80 koloms mode",
                  "",
                  "      In het venster:",
                  "      F10 = Typen (toetsen een voor een) of directe toetsen (spellen)",
                  "      F11 = Volledig scherm aan/uit",
                  "      F12 = Snelheid 1 MHz of zo snel als het kan",
                  "Shift-INS = Klembord intypen (plakken)",
              }));
    const Lines menu = {
        "                    ╔══════════════════════════════╗",
        "                    ║   Acorn Atom File I/O Menu   ║",
        "                    ╚══════════════════════════════╝",
        "",
        "                    1 = Atom Diskette emulatie",
        "",
        "                    2 = Atom Programma lezen van DOS disk",
        "",
        "                    3 = Intel Hex bestand lezen van DOS disk",
        "",
        "                    4 = Atom Programma schrijven naar DOS disk",
        "",
        "                    5 = ATM bestand lezen (en starten)",
        "",
        "                    6 = Cassette: band (UEF/CSW), teller, terugspoelen",
        "",
        "",
        "                    Q = * Vandor verlaten *",
        "",
        "",
        "                    <Esc> = Klaar",
        "",
        "                    Keuze : *",
    };
    EXPECT_EQ(top_lines("menu.txt", 23), menu);
    // The same list as before the 7: the key must not be echoed over the star on the choice line.
    EXPECT_EQ(top_lines("menu_again.txt", 23), menu);
    Bytes picture = read_file("before.png");
    // read_file gives an empty result for a file that was not written, so without this check three
    // missing pictures would compare as equal.
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(read_file("after_help.png"), picture);
    EXPECT_EQ(read_file("after_menu.png"), picture);
}

// The program is saved, wiped with NEW, loaded and run, so RUN can only print HI if the file
// brought it back.
TEST_F(MenuSession, BasicProgramSavedAndLoadedBackThenQuit) {
    enter_scratch_directory();
    // Three data bytes for address 0300, record type 00. The checksum makes the record's bytes add
    // up to 0 modulo 256: 03+03+00+00+AA+BB+CC is 237 hex, and 37+C9 is 100. The second line is
    // the end record.
    write_text_file("prog.hex", ":03030000AABBCCC9\r\n:00000001FF\r\n");
    // The digit opens the dialog, the name follows, and each further Enter accepts an offered
    // address: two for saving (start and end), one for loading. The second save of prog.atm is
    // there to raise the overwrite question, which n declines. Memory is dumped before the first
    // save to have something to compare the file with.
    int status = run_vandor_script(
        "wait 2000000\n"
        "type 10 PRINT \"HI\"\\r\n"
        "type 20 END\\r\n"
        "wait 100000\n"
        "mem 2900 18 program.bin\n"
        "key F2\n"
        "type 4prog.atm\\r\\r\\r\n"
        "text saved.txt\n"
        "key Space\n"
        "type 4prog.atm\\r\n"
        "text question.txt\n"
        "type n\n"
        "key Esc\n"
        "type NEW\\r\n"
        "wait 100000\n"
        "key F2\n"
        "type 2prog.atm\\r\\r\n"
        "text loaded.txt\n"
        "key Space\n"
        "key Esc\n"
        "type RUN\\r\n"
        "wait 200000\n"
        "atom run.txt\n"
        "key F2\n"
        "type 3prog.hex\\r\n"
        "text hex.txt\n"
        "key Space\n"
        "key Esc\n"
        "mem 300 3 hex.bin\n"
        "key F2\n"
        "type q\n"
        "wait 1000000\n"
        "atom never.txt\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("hex.bin"), (Bytes{0xAA, 0xBB, 0xCC}));
    // The name is shown again after its echo.
    EXPECT_EQ(text_lines("hex.txt")[4], "                 Bestandsnaam : prog.hexprog.hex");
    // The name arrives as it was typed.
    Bytes program = read_file("program.bin");
    // The script's mem command counts in hex. Both ends are included: 2900 to 2917 is 18 hex, or
    // 24 bytes.
    ASSERT_EQ(program.size(), 0x18u);
    // The file is the plain memory range, with no header in front of it.
    EXPECT_EQ(read_file("prog.atm"), program);
    EXPECT_EQ(top_lines("saved.txt", 12),
              (Lines{
                  "               ╔══════════════════════════════════════════╗",
                  "               ║   Atom bestand naar DOS Disk schrijven   ║",
                  "               ╠══════════════════════════════════════════╣",
                  "               ╚═════< Basis : 2900 >══< Top : 2917 >═════╝",
                  "",
                  "               Bestandsnaam : prog.atm",
                  "",
                  "               Start adres  : 2900",
                  "",
                  "               Eind  adres  : 2917",
                  "",
                  "               Bestand is weggeschreven",
              }));
    EXPECT_EQ(text_lines("question.txt")[7], "               !!! Bestand bestaat al : Overschrijven (J/N) ?");
    // Here Top is the last address loaded: 2900 + 18 - 1 = 2917. vandor8's dialog shows the
    // address after it instead.
    EXPECT_EQ(text_lines("loaded.txt")[9], "                   Top = 2917   <Any key>");
    Lines atom = text_lines("run.txt");
    // The row numbers below depend on how many lines the script types before NEW; another typed
    // line would move them all down.
    ASSERT_GE(atom.size(), 8u);
    EXPECT_EQ(atom[4], ">NEW");
    EXPECT_EQ(atom[5], ">RUN");
    // PRINT does not end the line, so BASIC's prompt follows the output on the same row.
    EXPECT_EQ(atom[6], "HI>");
    // Q ends the run: the rest of the script is only written out at the end.
    EXPECT_EQ(text_lines("never.txt"), atom);
}

TEST_F(MenuSession, AtomDosSavesOnANewDiskImageAndLoadsAfterAReset) {
    enter_scratch_directory();
    // In 10disk0.dsk the 1 picks the disk dialog, the 0 the drive, and the rest is the file name.
    // The file does not exist yet, so j answers the question whether to create it. LINK #E000
    // starts the DOS, and has to be repeated after the F9 reset.
    int status = run_vandor_script(
        "wait 2000000\n"
        "key F2\n"
        "type 10disk0.dsk\\r\n"
        "text new_disk.txt\n"
        "type j\n"
        "key Esc\n"
        "type LINK #E000\\r\n"
        "wait 2000000\n"
        "type 10 PRINT \"HELLO\"\\r\n"
        "type 20 END\\r\n"
        "type SAVE \"PROG\"\\r\n"
        "wait 3000000\n"
        "type SAVE \"TWO\"\\r\n"    // rewrites the catalogue in front of PROG
        "wait 3000000\n"
        "key F2\n"
        "type 1\n"
        "key Esc\n"                     // Esc at the drive prompt keeps the image
        "key Esc\n"
        "type *CAT\\r\n"
        "wait 3000000\n"
        "atom catalogue.txt\n"
        "key F9\n"
        "wait 2000000\n"
        "type LINK #E000\\r\n"
        "wait 2000000\n"
        "type NEW\\r\n"
        "type LOAD \"PROG\"\\r\n"
        "wait 3000000\n"
        "type RUN\\r\n"
        "wait 1000000\n"
        "atom run.txt\n"
        "key F2\n"
        "type 10\\r\n"                  // an empty name closes the drive
        "key Esc\n"
        "type *CAT\\r\n"
        "wait 3000000\n"
        "atom closed.txt\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text_lines("new_disk.txt")[10], "               DISK niet gevonden, AANMAKEN (j/n) ?");
    Lines catalogue = text_lines("catalogue.txt");
    ASSERT_GE(catalogue.size(), 12u);
    // Each SAVE takes up two rows, so the next command appears two rows further down: 5, 7 and 9.
    EXPECT_EQ(catalogue[5], ">SAVE \"PROG\"");
    EXPECT_EQ(catalogue[7], ">SAVE \"TWO\"");
    EXPECT_EQ(catalogue[9], ">*CAT");
    EXPECT_EQ(catalogue[10].substr(0, 12), " DRIVE 0 QUA");
    EXPECT_EQ(catalogue[11].find("PROG") != std::string::npos, true) << catalogue[11];
    // The reset and NEW come before LOAD, so the HELLO below comes from the disk image and not
    // from a program left in memory.
    Lines run = text_lines("run.txt");
    ASSERT_GE(run.size(), 8u);
    EXPECT_EQ(run[4], ">LOAD \"PROG\"");
    EXPECT_EQ(run[6], ">RUN");
    EXPECT_EQ(run[7], "HELLO>");
    // Without an image the controller's result is 10, which DOS reports.
    Lines closed = text_lines("closed.txt");
    // RUN left its prompt behind HELLO, so *CAT is echoed on that row. The row is searched for,
    // not given by number, and the error must stand on the row right after it.
    auto cat = std::find(closed.begin(), closed.end(), "HELLO>*CAT");
    ASSERT_NE(cat, closed.end()) << ::testing::PrintToString(closed);
    ASSERT_NE(cat + 1, closed.end());
    EXPECT_EQ(*(cat + 1), "DISK ERROR 10");

    // The image holds the catalogue entry and the program's text.
    Bytes image = read_file("disk0.dsk");
    // ASSERT, because the iterators and the index below would reach outside a shorter image.
    ASSERT_EQ(image.size(), 102400u);
    EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "TWO     ");   // the newest entry first
    // Names start at byte 8 and take eight bytes each, so TWO fills 8 to 15 and PROG follows at
    // 16.
    EXPECT_EQ(std::string(image.begin() + 16, image.begin() + 20), "PROG");
    EXPECT_EQ(image[0x200], '\r');   // PROG's first sector begins with its first line
    std::string contents(image.begin(), image.end());
    // The search leaves out the line number and starts at the space behind it.
    EXPECT_NE(contents.find(" PRINT \"HELLO\"\r"), std::string::npos);
}

// The DOS reports a drive without an image from inside its disk interrupt
// handler and never returns from it, so I stays set; the next transfer
// must still interrupt, as the Atom's NMI does, instead of hanging.
TEST_F(MenuSession, AtomDosGoesOnAfterADiskError) {
    // Both programs get the same script. Each starts in a scratch directory of its own, because
    // the j in the script answers a question that only appears while disk0.dsk does not exist.
    for (const char* program : {"vandor", "vandor8"}) {
        enter_scratch_directory();
        // Only drive 0 gets an image. The first *CAT therefore fails on drive 1, and the second,
        // back on drive 0, shows whether transfers still work after the error.
        int status = run_vandor_script(
            "wait 2000000\n"
            "key F2\n"
            "type 10disk0.dsk\\r\n"
            "type j\n"
            "key Esc\n"
            "type LINK #E000\\r\n"
            "wait 2000000\n"
            "type *DRIVE 1\\r\n"
            "wait 2000000\n"
            "type *CAT\\r\n"
            "wait 3000000\n"
            "type *DRIVE 0\\r\n"
            "wait 2000000\n"
            "type *CAT\\r\n"
            "wait 3000000\n"
            "atom screen.txt\n",
            program);
        EXPECT_EQ(status, 0) << program;
        Lines screen = text_lines("screen.txt");
        // A failed ASSERT leaves the whole test, so vandor8 is not tried when vandor's screen is
        // too short.
        ASSERT_GE(screen.size(), 10u) << program;
        EXPECT_EQ(screen[4], ">*CAT") << program;
        EXPECT_EQ(screen[5], "DISK ERROR 10") << program;
        EXPECT_EQ(screen[8], ">*CAT") << program;
        EXPECT_EQ(screen[9], " DRIVE 0 QUAL") << program;
    }
}

}  // namespace
