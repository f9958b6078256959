// PC scan codes as the Atom sees them through B001 and B002, the BIOS
// flag bytes, and keyboard definition files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace {

// Feeds raw scan codes to keyboard_interrupt and checks the results in three places: the column
// byte at B001 for the row last written to B000, the REPT bit at B002, and the BIOS flag bytes.
// The fixture resets the machine first and then puts both input ports at FF, the level with
// nothing pressed. Key state builds up from one interrupt to the next, so a table here either
// resets the keyboard for each case or depends on its steps running in order. The key map tests
// write a temporary file, load it over key_map, and check the table and in places the matrix read
// through it.
struct KeyboardTest : MachineTest {
    void SetUp() override {
        MachineTest::SetUp();
        set_port_byte(0xB001, 0xFF);
        set_port_byte(0xB002, 0xFF);
    }
};

// The row must be written before the read, since B001 answers for the row selected in port A.
// Columns are active low: FF is no key, and A on row 6 clears bit 3 to give F7.
uint8_t columns_on_row(uint8_t row) {
    write_byte(0xB000, row);
    return read_byte(0xB001);
}

// The codes are sent in order to a freshly reset keyboard. The row is written to B000 as a whole
// byte, so it may carry display mode bits, and function_key is what function_key_down should say
// after the last code.
struct KeyCase {
    std::vector<uint8_t> codes;
    uint8_t row;
    uint8_t b001;
    bool function_key;
    const char* what;
};

// An expected byte is the AND of all that is held: SHIFT clears bit 7, CTRL bit 6, a key its own
// column. Shift Q on row 0 is 7F AND EF = 6F, and Ctrl A on row 6 is BF AND F7 = B7. With several
// keys held, the newest one decides whether SHIFT shows.
TEST_F(KeyboardTest, ScanCodeSequences) {
    const KeyCase cases[] = {
        {{}, 6, 0xFF, false, "no key"},
        {{0x1E}, 6, 0xF7, false, "A on its row"},
        {{0x1E}, 5, 0xFF, false, "A on another row"},
        {{0x1E}, 0x96, 0xF7, false, "display mode bits in port A are not part of the row"},
        {{0x1E, 0x1F}, 8, 0xDF, false, "S pressed after A is the key seen"},
        {{0x1E, 0x1F, 0x9E}, 8, 0xDF, false, "releasing A leaves S held"},
        {{0x1E, 0x1F, 0x9E}, 6, 0xFF, false, "releasing A takes A out"},
        {{0x1E, 0x1F}, 6, 0xF7, false, "A and S held: A on its row"},
        {{0x1E, 0x1F}, 8, 0xDF, false, "A and S held: S on its row"},
        {{0x1E, 0x25}, 6, 0xE7, false, "A and K on one row: both columns"},
        {{0x1E, 0x1E, 0x9E}, 6, 0xFF, false, "a repeated make code is one key"},
        {{0x2A, 0x03, 0x1E}, 0, 0x7F, false, "Shift 2 with A: A brings SHIFT"},
        {{0x2A, 0x03, 0x02}, 7, 0x77, false, "Shift 2 and Shift 1: row 7 with SHIFT"},
        {{0x1E, 0x3F, 0xBF}, 6, 0xF7, true, "a function key's release leaves A held"},
        {{0x4B, 0x1E, 0x9E}, 3, 0x7E, false, "Left arrow stays held after A"},
        {{0x2A, 0x03}, 7, 0xF7, false, "Shift 2: row 7 without SHIFT"},
        {{0x2A, 0x03}, 1, 0xFF, false, "Shift 2 is not 2"},
        {{0x2A, 0x02}, 2, 0x7D, false, "Shift 1: row 2 with SHIFT"},
        {{0x2A, 0x02}, 0, 0x7F, false, "SHIFT shows on every row"},
        {{0x2A, 0x36, 0xAA}, 0, 0xFF, false, "releasing one of two Shifts"},
        {{0x36, 0x10}, 0, 0x6F, false, "right Shift Q"},
        {{0x1D}, 3, 0xBF, false, "Ctrl alone"},
        {{0x1D, 0x1E}, 6, 0xB7, false, "Ctrl A"},
        {{0x1D, 0x9D}, 3, 0xFF, false, "Ctrl released"},
        {{0x4B}, 3, 0x7E, false, "Left arrow adds SHIFT"},
        {{0x4B}, 4, 0x7F, false, "Left arrow SHIFT on another row"},
        {{0x4B, 0xCB}, 3, 0xFF, false, "Left arrow released"},
        {{0x4D}, 3, 0xFE, false, "Right arrow"},
        {{0xE0, 0x48}, 2, 0xFE, false, "extended Up arrow as the keypad one"},
        {{0xE0, 0x50, 0xE0, 0xD0}, 2, 0xFF, false, "extended Down arrow released"},
        {{0x52}, 5, 0xFD, false, "Insert is COPY"},
        {{0x0D}, 0, 0x7B, false, "equals carries SHIFT"},
        {{0x3F}, 0, 0xFF, true, "F5 pressed"},
        {{0x3F, 0xBF}, 0, 0xFF, true, "F5 released keeps the flag"},
        {{0x3F, 0x2A, 0x1D, 0x38, 0x4B, 0x50}, 2, 0x3E, true, "modifiers and SHIFT arrows keep it"},
        {{0x3F, 0xBF, 0x1E}, 6, 0xF7, false, "an ordinary key clears it"},
        {{0x44}, 0, 0xFF, true, "F10"},
        {{0x45}, 0, 0xFF, false, "Num Lock is no function key"},
    };
    for (const KeyCase& c : cases) {
        // A case may end with keys or Shift still held, which would otherwise show in the columns
        // of the next case.
        keyboard_reset();
        for (uint8_t code : c.codes) keyboard_interrupt(code);
        EXPECT_EQ(columns_on_row(c.row), c.b001) << c.what;
        EXPECT_EQ(function_key_down != 0, c.function_key) << c.what;
    }
}

// The run loop tests function_key_pending before every instruction; a
// function key once released no longer holds it up, while
// function_key_down keeps its value until an ordinary key.
TEST_F(KeyboardTest, FunctionKeyPendingOnlyWhileHeld) {
    struct Step { uint8_t code; bool pending, down; };
    // The flags carry over from step to step. Releasing 3D drops pending but not down, and the
    // arrow 4B drops pending although 3F was not released; 1E then clears down as well.
    const Step steps[] = {
        {0x3D, true, true}, {0x3D, true, true}, {0xBD, false, true}, {0x2A, false, true}, {0x3F, true, true},
        {0x4B, false, true}, {0xCB, false, true}, {0x3C, true, true}, {0x1E, false, false}, {0x9E, false, false},
    };
    for (const Step& s : steps) {
        keyboard_interrupt(s.code);
        EXPECT_EQ(function_key_pending != 0, s.pending) << std::hex << int(s.code);
        EXPECT_EQ(function_key_down != 0, s.down) << std::hex << int(s.code);
    }
}

TEST_F(KeyboardTest, AltIsRept) {
    keyboard_interrupt(0x38);
    // The handler reads B002 through the decoder, so the sync bit flips once.
    EXPECT_EQ(atom_memory[0xB002], 0x3F);
    // The number of reads matters: each flips bit 7 of the stored byte, so two leave it at 3F, and
    // the handler's own flip on B8 brings it to FF as checked below.
    EXPECT_EQ(read_byte(0xB002) & 0x40, 0);
    EXPECT_EQ(read_byte(0xB002) & 0x40, 0);
    EXPECT_EQ(bios_keyboard_flags_417 & 0x08, 0x08);
    keyboard_interrupt(0xB8);
    EXPECT_EQ(atom_memory[0xB002], 0xFF);
    EXPECT_EQ(read_byte(0xB002) & 0x40, 0x40);
    EXPECT_EQ(bios_keyboard_flags_417 & 0x08, 0);
}

TEST_F(KeyboardTest, BiosFlagBytes) {
    struct Case { uint8_t code; uint8_t flags_417, flags_418; };
    // Each step builds on the one before. Right Shift is 01, Ctrl 04 and Alt 08, so the three
    // together give 0D, and releasing right Shift leaves 0C. Ctrl also sets bit 0 of the 418 byte.
    const Case steps[] = {
        {0x2A, 0x02, 0x00}, {0x36, 0x03, 0x00}, {0xAA, 0x01, 0x00}, {0x1D, 0x05, 0x01},
        {0x38, 0x0D, 0x01}, {0xB6, 0x0C, 0x01}, {0x9D, 0x08, 0x00}, {0xB8, 0x00, 0x00},
        {0x50, 0x02, 0x00}, {0xD0, 0x00, 0x00},
    };
    for (const Case& s : steps) {
        keyboard_interrupt(s.code);
        EXPECT_EQ(bios_keyboard_flags_417, s.flags_417) << std::hex << int(s.code);
        EXPECT_EQ(bios_keyboard_flags_418, s.flags_418) << std::hex << int(s.code);
    }
    EXPECT_EQ(pc_shift_down, 0);   // the arrows tell the BIOS, not the Atom's Shift
}

struct KeyMapFileTest : KeyboardTest {
    std::string path = (std::filesystem::temp_directory_path() / "vandor_keymap_test.kbd").string();
    void TearDown() override {
        std::remove(path.c_str());
        KeyboardTest::TearDown();
    }
    // Mode "wb" truncates, so a second write in one test leaves just the new bytes, and it keeps a
    // byte of 0A from being expanded where text files are translated.
    void write(const std::vector<uint8_t>& bytes) {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
};

TEST_F(KeyMapFileTest, FullFileReplacesTheTable) {
    // The file is one entry longer than the table. Multiples of 7 modulo 256 repeat only after 256
    // bytes, so a byte stored at a wrong nearby offset shows.
    std::vector<uint8_t> bytes(KEY_MAP_FILE_BYTES + 6);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 7);
    write(bytes);
    load_key_map(path.c_str());
    const uint8_t* table = reinterpret_cast<const uint8_t*>(key_map);
    for (int i = 0; i < KEY_MAP_FILE_BYTES; i++) ASSERT_EQ(table[i], uint8_t(i * 7)) << i;
    // An entry is six bytes, column, row and shift for plain and then for shifted, so this is file
    // byte 6 + 5 = 11.
    EXPECT_EQ(key_map[1].shifted.shift, uint8_t(11 * 7));
}

TEST_F(KeyMapFileTest, ShortFileReplacesOnlyWhatItHolds) {
    KeyMapEntry before = key_map[1];
    write({0xFE, 0x03, 0x00, 0xFD, 0x04, 0x01});
    load_key_map(path.c_str());
    EXPECT_EQ(key_map[0].plain.column, 0xFE);
    EXPECT_EQ(key_map[0].plain.row, 3);
    EXPECT_EQ(key_map[0].shifted.shift, 1);
    EXPECT_EQ(memcmp(&key_map[1], &before, sizeof before), 0);
    EXPECT_EQ(columns_on_row(3), 0xFE);   // "no key" now is a key

    // Eight bytes end inside entry 1: 77 and 88 replace its plain column and row, while the shift
    // byte after them keeps its earlier value.
    write({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    load_key_map(path.c_str());
    EXPECT_EQ(key_map[1].plain.column, 0x77);
    EXPECT_EQ(key_map[1].plain.row, 0x88);
    EXPECT_EQ(key_map[1].plain.shift, before.plain.shift);
}

TEST_F(KeyMapFileTest, MissingFileKeepsTheTable) {
    KeyMapEntry before[KEY_MAP_ENTRIES];
    memcpy(before, key_map, sizeof before);
    load_key_map("/nonexistent/vandor.kbd");
    EXPECT_EQ(memcmp(before, key_map, sizeof before), 0);
    // A must still map to row 6, so the lookup works as before and not just the bytes.
    keyboard_interrupt(0x1E);
    EXPECT_EQ(columns_on_row(6), 0xF7);
}

}  // namespace
