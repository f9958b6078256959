// Reading and writing Atom programs and Intel hex files from the File I/O
// menu's dialogs, called directly with their keys queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/frontend/menus.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/pc.h"
#include "tests/monitor/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::string>;

std::string blanks(int count) { return std::string(count, ' '); }
// Screen rows hold raw code page 437 bytes: CD is the double horizontal line, and C9, BB, C8 and
// BC are the corners. The tests compare these bytes, not UTF-8 text.
std::string rule(int count) { return std::string(count, '\xCD'); }

class ProgramDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        enter_scratch_directory();
        fresh_machine();
        // BASIC's program area: page 29 up to Top 2A00.
        atom_memory[0x0012] = 0x29;
        atom_memory[0x000D] = 0x00;
        atom_memory[0x000E] = 0x2A;
        // The loop includes 100 hex, because a save takes in the byte at Top as well: 2900 to 2A00
        // is 257 bytes.
        for (int i = 0; i <= 0x100; i++) atom_memory[0x2900 + i] = static_cast<uint8_t>(i * 3 + 1);
        program = Bytes(atom_memory + 0x2900, atom_memory + 0x2A01);
    }
    Bytes program;
};

TEST_F(ProgramDialogs, SaveWithBasisAndTopWrites257BytesAndLoadsBack) {
    uint32_t bells = pc_bell_count;
    // The keys are queued before the call: the name, an Enter each for the offered start and end,
    // and x for the final any-key wait.
    type_text("prog.atm\r\r\rx");
    program_save_dialog();
    EXPECT_EQ(read_file("prog.atm"), program);
    EXPECT_EQ(screen_rows(1, 12),
              (Rows{
                  blanks(15) + "\xC9" + rule(42) + "\xBB",
                  blanks(15) + "\xBA   Atom bestand naar DOS Disk schrijven   \xBA",
                  blanks(15) + "\xCC" + rule(42) + "\xB9",
                  blanks(15) + "\xC8" + rule(5) + "< Basis : 2900 >" + rule(2) + "< Top : 2A00 >" +
                      rule(5) + "\xBC",
                  "",
                  blanks(15) + "Bestandsnaam : prog.atm",
                  "",
                  blanks(15) + "Start adres  : 2900",
                  "",
                  blanks(15) + "Eind  adres  : 2A00",
                  "",
                  blanks(15) + "Bestand is weggeschreven",
              }));
    EXPECT_EQ(pc_bell_count - bells, 3u);

    fresh_machine();
    // Only the start page is set again. Top's page stays 0, so the check on 000E shows whether the
    // load touched it.
    atom_memory[0x0012] = 0x29;
    type_text("prog.atm\r\rx");
    program_load_dialog();
    EXPECT_EQ(Bytes(atom_memory + 0x2900, atom_memory + 0x2A01), program);
    EXPECT_EQ(atom_memory[0x000E], 0x00);   // the Atom's own Top is left alone
    EXPECT_EQ(screen_rows(1, 10),
              (Rows{
                  blanks(19) + "\xC9" + rule(37) + "\xBB",
                  blanks(19) + "\xBA   Atom bestand van DOS Disk Lezen   \xBA",
                  blanks(19) + "\xCC" + rule(37) + "\xB9",
                  blanks(19) + "\xC8" + rule(11) + "< Basis : 2900 >" + rule(10) + "\xBC",
                  "",
                  blanks(19) + "Bestandsnaam : prog.atm",
                  "",
                  blanks(19) + "Start adres  : 2900",
                  "",
                  blanks(19) + "Top = 2A00   <Any key>",
              }));
}

TEST_F(ProgramDialogs, TypedAddressesAndAnEmptyFile) {
    // Both typed ends are included: 2910 to 2913 is 4 bytes, offsets 10 to 13 hex of the program.
    type_text("part.atm\r2910\r2913\rx");
    program_save_dialog();
    EXPECT_EQ(read_file("part.atm"), Bytes(program.begin() + 0x10, program.begin() + 0x14));

    // The shown Top is start + length - 1, so an empty file gives one less than its start: 1234 +
    // 0 - 1 = 1233.
    write_file("empty.atm", {});
    type_text("empty.atm\r1234\rx");
    program_load_dialog();
    EXPECT_EQ(screen_row(10), blanks(19) + "Top = 1233   <Any key>");
}

TEST_F(ProgramDialogs, SaveRefusesAnEndNotAboveTheStart) {
    // Equal addresses are refused too, although the end is included in a save, so a single byte
    // cannot be saved this way.
    type_text("same.atm\r3000\r3000\rx");
    program_save_dialog();
    EXPECT_EQ(screen_row(12), blanks(15) + "!!! Eind adres moet groter zijn dan Start adres !!!");
    EXPECT_EQ(read_file("same.atm"), Bytes{});
}

TEST_F(ProgramDialogs, OverwriteQuestion) {
    const Bytes old = {1, 2, 3};
    const std::string question = blanks(15) + "!!! Bestand bestaat al : Overschrijven (J/N) ?";
    struct Case {
        const char* keys;
        bool overwritten;
    };
    // After the question, n and Esc refuse, x is ignored and J is taken as a yes like j. The two
    // Enters after J accept the offered addresses.
    const Case cases[] = {
        {"old.atm\rn", false},
        {"old.atm\r\x1b", false},
        {"old.atm\rxJ\r\rx", true},
        // A save cancelled after the question leaves the old file whole.
        {"old.atm\rj\x1b", false},
        {"old.atm\rj3000\r2000\rx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // gtest calls SetUp once for the whole test, so it is called again here to give each case
        // a fresh machine and directory.
        SetUp();
        write_file("old.atm", old);
        type_text(c.keys);
        program_save_dialog();
        EXPECT_EQ(screen_row(8), question);
        EXPECT_EQ(read_file("old.atm"), c.overwritten ? program : old);
    }
}

TEST_F(ProgramDialogs, FilesThatCannotBeOpenedCreatedOrWritten) {
    // The name . is a directory, which Linux lets a program open for reading, so a successful open
    // alone does not show that there is a file to load.
    for (const char* keys : {"missing.atm\rx", ".\rx"}) {
        SCOPED_TRACE(keys);
        type_text(keys);
        program_load_dialog();
        EXPECT_EQ(screen_row(8), blanks(19) + "!!! Bestand kan niet worden geopend !!!");
    }

    type_text("nodir/new.atm\rx");
    program_save_dialog();
    EXPECT_EQ(screen_row(8), blanks(15) + "!!! Bestand kan niet worden aangemaakt !!!");

    // Linux opens /dev/full but fails writes to it as if the disk were full. The error therefore
    // comes on row 12, after both addresses, while a file that cannot be created is reported on
    // row 8, before they are asked for.
    type_text("/dev/full\r\r\rx");
    program_save_dialog();
    EXPECT_EQ(screen_row(12), blanks(15) + "!!! Bestand kan niet worden weggeschreven !!!");
}

TEST_F(ProgramDialogs, EscOrEmptyNameLeavesTheSaveAtOnce) {
    // No x is queued after these keys, since the dialogs return without an any-key wait.
    type_text("\x1b");
    program_save_dialog();
    type_text("\r");
    program_save_dialog();
    type_text("abc\x1b");
    program_load_dialog();
    EXPECT_EQ(screen_row(6), blanks(19) + "Bestandsnaam : abc");
    EXPECT_EQ(screen_row(8), "");
}

TEST_F(ProgramDialogs, IntelHexDialogHandsTheFileToTheLoader) {
    write_text_file("prog.hex", ":03030000AABBCCC9\r\n:00000001FF\r\n");
    type_text("prog.hex\rx");
    intel_hex_dialog();
    EXPECT_EQ(Bytes(atom_memory + 0x0300, atom_memory + 0x0303), (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(screen_row(1), blanks(17) + "\xC9" + rule(42) + "\xBB");
    EXPECT_EQ(screen_row(2), blanks(17) + "\xBA   Intel Hex bestand van DOS Disk Lezen   \xBA");
    EXPECT_EQ(screen_row(3), blanks(17) + "\xC8" + rule(42) + "\xBC");
    // The prompt is drawn twice before the input, and the name is shown
    // again after its echo.
    EXPECT_EQ(screen_row(5), blanks(17) + "Bestandsnaam : prog.hexprog.hex");
}

TEST_F(ProgramDialogs, WildcardNameOpensThePicker) {
    write_file("game.atm", {0x42});
    // The picker lists game.atm alone; Enter chooses it.
    type_text("*.atm\r\r5000\rx");
    program_load_dialog();
    EXPECT_EQ(atom_memory[0x5000], 0x42);
    EXPECT_EQ(screen_row(10), blanks(19) + "Top = 5000   <Any key>");

    // Esc in the picker ends the whole dialog, so no start address is asked for and row 8 stays
    // blank.
    type_text("*.atm\r\x1b");
    program_load_dialog();
    EXPECT_EQ(screen_row(8), "");
}

}  // namespace
