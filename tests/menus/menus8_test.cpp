// vandor8's dialogs: the plainer line input without a cancel key, no
// picker, and addresses that must be typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/frontend/menus.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/memory.h"
#include "tests/monitor/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t SCAN_LEFT = 0x4B;
std::string blanks(int count) { return std::string(count, ' '); }

TEST(Menus08, LineInputStoresEscAndTakesBackWithLeftArrow) {
    fresh_machine();
    type_text("ab\x1b");
    press_key(SCAN_LEFT, true);
    press_key(SCAN_F1);
    type_text("cdef\r");
    char buffer[64];
    int limit = 5;
    EXPECT_EQ(input_line(buffer, limit), '\r');
    EXPECT_STREQ(buffer, "abcd");   // Esc taken back; e and f beyond the limit
    EXPECT_EQ(limit, 4);
}

class Dialogs08 : public ::testing::Test {
protected:
    void SetUp() override {
        enter_scratch_directory();
        fresh_machine();
        atom_memory[0x0012] = 0x29;
        atom_memory[0x000E] = 0x2A;
        for (int i = 0; i <= 0x100; i++) atom_memory[0x2900 + i] = static_cast<uint8_t>(i + 5);
    }
    void TearDown() override { disk_close_images(); }
};

TEST_F(Dialogs08, SaveAndLoadNeedTypedAddresses) {
    type_text("p.atm\r\r");         // no start address: nothing written
    program_save_dialog();
    EXPECT_EQ(read_file("p.atm"), Bytes{});

    write_file("p.atm", {9, 8, 7});
    type_text("p.atm\rj2900\r2902\rx");
    program_save_dialog();
    EXPECT_EQ(read_file("p.atm"), (Bytes{5, 6, 7}));

    type_text("p.atm\r\r");         // no start address: nothing loaded
    program_load_dialog();
    type_text("p.atm\r4000\rx");
    program_load_dialog();
    EXPECT_EQ(Bytes(atom_memory + 0x4000, atom_memory + 0x4003), (Bytes{5, 6, 7}));
    // Top is the address after the last byte, and the name is not shown again.
    EXPECT_EQ(screen_row(6), blanks(19) + "Bestandsnaam : p.atm");
    EXPECT_EQ(screen_row(10), blanks(19) + "Top = 4003");
}

TEST_F(Dialogs08, WildcardNamesAreUsedAsTheyStand) {
    write_file("a.dsk", Bytes(256, 1));
    type_text("0*.dsk\rn");
    disk_image_dialog();
    EXPECT_EQ(disk_drives[0].image, nullptr);
    EXPECT_EQ(screen_row(9), blanks(15) + ">*.dsk");
    EXPECT_EQ(screen_row(11), blanks(15) + "DISK niet gevonden, AANMAKEN (j/n) ? n");
}

}  // namespace
