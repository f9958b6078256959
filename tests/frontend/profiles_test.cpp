// Labelled profiles of VANDOR.INI: finding the section, the key lines and
// their effects, and the ends of the program when file or label is missing.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "emulator/frontend/profiles.h"
#include "frontend_fixture.h"

namespace {
using ProfileTest = FrontendFixture;

// One row of the table. The file member is the whole text of VANDOR.INI, and result is what
// load_profile must return.
struct ProfileCase {
    const char* what;
    std::string file;
    uint16_t result;
    uint8_t at_2900;   // what the image one.bin (a single 5A) left at 2900
    // Screen rows are joined with a bar after each, so a lone bar is what a profile that prints
    // nothing leaves.
    std::string screen;
};

TEST_F(ProfileTest, SectionsAndKeyLines) {
    // Rows that expect 00 at 2900 show that a line had no effect there. In the row without an
    // equals sign, ADDRESS=3000 counts and ADDRESS 2900 does not, so one.bin goes to 3000 and 2900
    // stays 00.
    const ProfileCase cases[] = {
        {"label matched without case, text after it ignored",
         "junk\n[vandor9] any text\nADDRESS=2900\nLOADBIN=one.bin\n", 1, 0x5A, "|"},
        {"English key with equals sign", "[VANDOR9]\naddress=2900\nloadbin=one.bin\n", 1, 0x5A, "|"},
        {"Dutch key, spaces around", "[VANDOR9]\nADRES = 2900\nLAADBIN = one.bin\n", 1, 0x5A, "|"},
        {"three spaces either side", "[VANDOR9]\nAddress   =   2900\nLOADBIN=one.bin\n", 1, 0x5A, "|"},
        {"key without equals sign is ignored", "[VANDOR9]\nADDRESS=3000\nADDRESS 2900\nLOADBIN=one.bin\n",
         1, 0x00, "|"},
        {"comment lines and empty keys", "[VANDOR9]\n;ADDRESS=3000\n\n   \n= 12\nADDRESS=2900\nLOADBIN=one.bin\n",
         1, 0x5A, "|"},
        {"indented label is an unknown parameter", "[VANDOR9]\n   [NEXT]\nADDRESS=2900\nLOADBIN=one.bin\n",
         1, 0x5A, "Unknown parameter :    [NEXT]|"},
        {"the next label ends the profile", "[VANDOR9]\n[NEXT]\nADDRESS=2900\nLOADBIN=one.bin\n", 1, 0x00, "|"},
        {"a second profile of that label is never used",
         "[VANDOR9]\nADDRESS=2900\n[VANDOR9]\nLOADBIN=one.bin\n", 1, 0x00, "|"},
        {"longer label does not match", "[VANDOR90]\nLOADBIN=x\n[VANDOR9]\nADDRESS=2900\nLOADBIN=one.bin\n",
         1, 0x5A, "|"},
        {"Ctrl-Z ends the file", "[VANDOR9]\nADDRESS=2900\x1A\nLOADBIN=one.bin\n", 1, 0x00, "|"},
        {"last line without line end", "[VANDOR9]\r\nADDRESS=2900\r\nLOADBIN=one.bin", 1, 0x5A, "|"},
        {"trailing blanks belong to the file name", "[VANDOR9]\nADDRESS=2900\nLOADBIN=one.bin  \n", 1, 0x00, "|"},
        {"label line last in the file", "[OTHER]\nADDRESS=2900\n[VANDOR9]", 0, 0x00, "|"},
        {"unknown key reported with its line", "[VANDOR9]\nCOLOUR = red\n", 1, 0x00,
         "Unknown parameter : COLOUR = red|"},
    };
    // The rows share one process, so each starts from fresh(). A 5A left at 2900 by the row before
    // would otherwise pass for a successful load.
    for (const ProfileCase& c : cases) {
        fresh();
        write_file("one.bin", "\x5A");
        write_file("VANDOR.INI", c.file);
        EXPECT_EQ(load_profile("VANDOR9"), c.result) << c.what;
        EXPECT_EQ(atom_memory[0x2900], c.at_2900) << c.what;
        EXPECT_EQ(screen_text(), c.screen) << c.what;
    }
}

TEST_F(ProfileTest, SettingsKeys) {
    write_file("VANDOR.INI",
               "[A]\nALTBOOT = C000\nSPOOL = print.txt\nMODE = N\n"
               "[B]\nMODE = debug\n"
               "[C]\nrunmode=yes\nPRINTER =\n");
    // A and B are loaded without a reset between them, so the 1 in verbose after B has to come
    // from MODE = debug replacing the 0 that A's MODE = N gave.
    load_profile("A");
    EXPECT_EQ(settings.alt_boot_address, 0xC000);
    EXPECT_EQ(settings.printer_enabled, 1);
    EXPECT_STREQ(settings.printer_name, "print.txt");
    EXPECT_EQ(settings.verbose, 0);
    load_profile("B");
    EXPECT_EQ(settings.verbose, 1);
    // B left verbose at 1 and A left print.txt as the printer name. The reset makes sure that the
    // values checked next come from section C alone.
    settings_reset();
    load_profile("c");
    EXPECT_EQ(settings.verbose, 1);
    EXPECT_STREQ(settings.printer_name, "");
    // An empty PRINTER value still turns the printer on. It differs from having no PRINTER line in
    // that the name is "" while the flag is 1.
    EXPECT_EQ(settings.printer_enabled, 1);
}

TEST_F(ProfileTest, EpromBankLines) {
    // The sections give no ADDRESS, so the image lands at the start of the bank chosen by the ROM
    // line: with ROM = 3 at offset 3 * EPROM_BANK_SIZE of eprom_banks.
    write_file("rom.bin", "\xC3");
    write_file("VANDOR.INI",
               "[THREE]\nROM = 3\nLOADBIN = rom.bin\n"
               "[BAD]\nROM = x\nLOADBIN = rom.bin\n"
               "[LOUD]\nMODE = Yes\nSCHAKEL = 2\nALTBOOT = 1234\n");
    load_profile("THREE");
    EXPECT_EQ(selected_bank, 3);
    EXPECT_EQ(eprom_banks[3 * EPROM_BANK_SIZE], 0xC3);
    // This has to be checked before BAD is loaded, because BAD puts the same C3 into bank 7.
    EXPECT_EQ(eprom_banks[7 * EPROM_BANK_SIZE], 0x00);
    load_profile("BAD");   // no readable number: the profile's bank stays 7
    EXPECT_EQ(selected_bank, 7);
    EXPECT_EQ(eprom_banks[7 * EPROM_BANK_SIZE], 0xC3);
    EXPECT_EQ(screen_text(), std::string(79, ' ') + "7|");   // the bank digit only
    // In this section MODE = Yes stands ahead of the other keys, and both of them then report
    // their value on the screen. SCHAKEL selects a bank as ROM does.
    load_profile("LOUD");
    EXPECT_EQ(selected_bank, 2);
    EXPECT_NE(screen_text().find("Eprom selected : 2"), std::string::npos);
    // The bars on both sides require the message to fill a screen row by itself.
    EXPECT_NE(screen_text().find("|Alternate Boot Address = 1234|"), std::string::npos);
}

TEST_F(ProfileTest, OverLongPrinterNameIsRefusedNotCut) {
    // 70 characters are over the limit of 63 that the program's message gives. A name cut to fit
    // would have left printer_enabled at 1.
    write_file("VANDOR.INI", "[P]\nPRINTER = " + std::string(70, 'p') + "\n");
    load_profile("P");
    EXPECT_EQ(settings.printer_enabled, 0);
    EXPECT_NE(screen_text().find("Printer name too long"), std::string::npos);
}

TEST_F(ProfileTest, DosNamedProfilesFileAndBackslashPaths) {
    ASSERT_EQ(system("mkdir -p sub"), 0);
    write_file("sub/one.bin", "\x5A");
    // The profile's SUB\ONE.BIN must open sub/one.bin, so the backslash has to work as a separator
    // and the case of the letters must not matter. The profiles file itself is found under its
    // lower-case name too.
    write_file("vandor.ini", "[VANDOR9]\nADDRESS = 2900\nLOADBIN = SUB\\ONE.BIN\n");
    EXPECT_EQ(load_profile("VANDOR9"), 1);
    EXPECT_EQ(atom_memory[0x2900], 0x5A);

    // The keyboard file's messages name it as the profile wrote it.
    write_file("sub/us.kbd", std::string(6, '\x11'));
    write_file("vandor.ini", "[K]\nMODE = D\nKEYBOARD = SUB\\US.KBD\nKEYBOARD = sub\\none.kbd\n");
    // The comparison below covers the whole screen, so anything printed earlier has to go first.
    console_clear();
    load_profile("K");
    // The second KEYBOARD line names a file that does not exist. Its failure must leave the table
    // from the first line in place.
    EXPECT_EQ(key_map[0].plain.column, 0x11);
    EXPECT_EQ(screen_text(), "Loaded keyboard definition : SUB\\US.KBD|"
                             "*** Can' open keyboard definition file sub\\none.kbd ***|");
}

// The current directory's file first, then $XDG_CONFIG_HOME/vandor (or
// ~/.config/vandor); names in a file found outside the current directory
// are relative to that file, absolute ones stay as written.
TEST_F(ProfileTest, UserFileAfterTheCurrentDirectory) {
    // The values are copied into strings because a later setenv or unsetenv may invalidate what
    // getenv returned.
    const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    const char* saved_xdg = getenv("XDG_CONFIG_HOME");
    const std::string saved_config = saved_xdg ? saved_xdg : "";
    ASSERT_EQ(mkdir("home", 0755), 0);
    ASSERT_EQ(mkdir("home/.config", 0755), 0);
    ASSERT_EQ(mkdir("home/.config/vandor", 0755), 0);
    ASSERT_EQ(mkdir("xdg", 0755), 0);
    ASSERT_EQ(mkdir("xdg/vandor", 0755), 0);
    // Each directory's one.bin holds a different byte, 11, 22 or 33, so the byte that arrives at
    // 2900 tells which directory the name was resolved in.
    write_file("one.bin", "\x11");
    write_file("home/.config/vandor/one.bin", "\x22");
    write_file("xdg/vandor/one.bin", "\x33");
    write_file("home/.config/vandor/VANDOR.INI", "[VANDOR9]\nADDRESS=2900\nLOADBIN=one.bin\n");
    write_file("xdg/vandor/VANDOR.INI", "[VANDOR9]\nADDRESS=2900\nLOADBIN=one.bin\nADDRESS=2A00\nLOADBIN=" +
                                            directory + "/one.bin\n");
    setenv("HOME", (directory + "/home").c_str(), 1);
    // In xdg, a null stands for an unset variable and "relative" is a marker. Other values are a
    // directory below the test's own.
    struct Case { const char* what; const char* xdg; uint8_t at_2900, at_2a00; };
    const Case cases[] = {
        {"XDG_CONFIG_HOME/vandor, relative names beside it, absolute as written", "xdg", 0x33, 0x11},
        {"a relative XDG_CONFIG_HOME is ignored: ~/.config/vandor", "relative", 0x22, 0x00},
        {"unset: ~/.config/vandor", nullptr, 0x22, 0x00},
    };
    // These rows depend on there being no VANDOR.INI in the current directory yet. It is written
    // after the loop, since it would win over the others.
    for (const Case& c : cases) {
        fresh();
        if (!c.xdg) unsetenv("XDG_CONFIG_HOME");
        else if (std::string(c.xdg) == "relative") setenv("XDG_CONFIG_HOME", "xdg", 1);
        else setenv("XDG_CONFIG_HOME", (directory + "/" + c.xdg).c_str(), 1);
        EXPECT_EQ(load_profile("VANDOR9"), 1) << c.what;
        EXPECT_EQ(atom_memory[0x2900], c.at_2900) << c.what;
        EXPECT_EQ(atom_memory[0x2A00], c.at_2a00) << c.what;
    }
    // The current directory's file wins, and its names stay relative to it.
    fresh();
    // XDG_CONFIG_HOME is unset after the last row, so the file under home is still within reach
    // and would give 22. The expected 11 shows that it was not used.
    write_file("VANDOR.INI", "[VANDOR9]\nADDRESS=2900\nLOADBIN=one.bin\n");
    EXPECT_EQ(load_profile("VANDOR9"), 1);
    EXPECT_EQ(atom_memory[0x2900], 0x11);
    setenv("HOME", saved_home.c_str(), 1);
    // The environment belongs to the whole process, so later tests would see the changes. Here
    // saved_xdg only tells set from unset, and the value comes from the copy.
    if (saved_xdg) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ProfileTest, MissingFileOrLabelEndsTheProgram) {
    // Nor a user's file to fall back on.
    setenv("XDG_CONFIG_HOME", (directory + "/none").c_str(), 1);
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
    // last argument is a regular expression matched against standard error.
    EXPECT_EXIT(load_profile("VANDOR9"), ::testing::ExitedWithCode(1), "\nCan't open VANDOR.INI\n");
    write_file("VANDOR.INI", "[VANDOR90]\nADDRESS=2900\n");
    // The brackets are escaped because they are special in a regular expression. The label was
    // given in lower case, but the message shows it in capitals.
    EXPECT_EXIT(load_profile("vandor9"), ::testing::ExitedWithCode(1), "Label \\[VANDOR9\\] not found\n");
}
}  // namespace
