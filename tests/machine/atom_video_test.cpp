// The atom model's picture: the 6847's colours and modes as the Atom wires
// them, and a picture that follows video memory through mode changes.
#include "emulator/machine/machine_model.h"
#include "emulator/pc/vdg_display.h"
#include "machine_fixture.h"

namespace {

struct AtomVideoTest : MachineTest {
    void SetUp() override {
        MachineTest::SetUp();
        machine_model = MACHINE_ATOM;
        set_screen_mode(0);
    }
    void TearDown() override {
        machine_model = MACHINE_CLASSIC;
        MachineTest::TearDown();
    }
    int pixel(int x, int y) { return vdg_display.pixels[y][x]; }
};

TEST_F(AtomVideoTest, CharactersAndSemigraphicsInTheChipsColours) {
    EXPECT_TRUE(vdg_display.active);
    write_byte(0x8000, 0x01);   // A: rows 3-9 of the cell, pixels 2-6
    EXPECT_EQ(pixel(4, 3), VDG_GREEN);      // the apex of the A
    EXPECT_EQ(pixel(3, 3), VDG_DARK_GREEN);
    EXPECT_EQ(pixel(4, 1), VDG_DARK_GREEN);
    write_byte(0x8001, 0x81);   // inverse
    EXPECT_EQ(pixel(8 + 4, 3), VDG_DARK_GREEN);
    EXPECT_EQ(pixel(8 + 3, 3), VDG_GREEN);
    write_byte(0x8002, 0x60);   // semigraphics 6, top-left block: yellow
    EXPECT_EQ(pixel(16, 0), VDG_YELLOW);
    EXPECT_EQ(pixel(16 + 4, 0), VDG_BLACK);
    EXPECT_EQ(pixel(16, 4), VDG_BLACK);
    write_byte(0x8003, 0xC1);   // bottom-right block, colour bit set: red
    EXPECT_EQ(pixel(24 + 7, 11), VDG_RED);
    EXPECT_EQ(vdg_display.border, VDG_BLACK);
    // Colour set 1: orange characters, cyan and orange blocks, all redrawn.
    vdg_set_css(true);
    EXPECT_EQ(pixel(4, 3), VDG_ORANGE);
    EXPECT_EQ(pixel(3, 3), VDG_DARK_ORANGE);
    EXPECT_EQ(pixel(16, 0), VDG_CYAN);
    EXPECT_EQ(pixel(24 + 7, 11), VDG_ORANGE);
}

// A program that writes its picture first and switches mode after still
// shows it; even modes are the text screen.
TEST_F(AtomVideoTest, ModeChangeRedrawsFromVideoMemory) {
    for (int i = 0; i < 0x1800; i++) atom_memory[0x8000 + i] = uint8_t(i % 2 ? 0xE4 : 0x1B);
    write_byte(0xB000, 0xD0);   // mode D: 128x192, four colours
    EXPECT_EQ(video_end, 0x9800);
    // 1B = pixels 0,1,2,3: green, yellow, blue, red, each two wide.
    const int expected[8] = {VDG_GREEN, VDG_GREEN, VDG_YELLOW, VDG_YELLOW, VDG_BLUE, VDG_BLUE, VDG_RED, VDG_RED};
    for (int x = 0; x < 8; x++) EXPECT_EQ(pixel(x, 191), expected[x]) << x;
    EXPECT_EQ(pixel(8, 191), VDG_RED);   // E4 = 3, 2, 1, 0
    EXPECT_EQ(vdg_display.border, VDG_GREEN);
    write_byte(0xB000, 0xF0);   // mode F: two colours, colour set 0 green on black
    EXPECT_EQ(pixel(3, 0), VDG_GREEN);   // 1B = 00011011
    EXPECT_EQ(pixel(2, 0), VDG_BLACK);
    write_byte(0xB000, 0x20);   // even: text, the classic model shows nothing here
    EXPECT_EQ(video_end, 0x8200);
    EXPECT_EQ(vdg_display.border, VDG_BLACK);
    EXPECT_EQ(pixel(0, 0), VDG_DARK_GREEN);   // 1B is [ on its dark ground
    EXPECT_EQ(pixel(2, 3), VDG_GREEN);
    EXPECT_EQ(pixel(8, 0), VDG_RED);          // E4: semigraphics, the top-left block lit
    EXPECT_EQ(pixel(12, 0), VDG_BLACK);
}

TEST_F(AtomVideoTest, EightyColumnScreenAndBackRestoresThePicture) {
    write_byte(0x8000, 0x01);
    set_screen_mode(1);
    EXPECT_FALSE(vdg_display.active);
    write_byte(0x8000, 0x02);   // written while the 80-column screen shows
    set_screen_mode(0);
    EXPECT_TRUE(vdg_display.active);
    EXPECT_EQ(pixel(2, 3), VDG_GREEN);   // B's top row: 1E = pixels 2-5
    EXPECT_EQ(pixel(6, 3), VDG_DARK_GREEN);
}

}  // namespace
