// The F1 and F2 menus around the screen they interrupt: both draw on the
// 80-column screen and give back the screen that showed before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/cpu/run_loop.h"
#include "emulator/frontend/menus.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/pc/console.h"
#include "emulator/pc/pc.h"
#include "tests/monitor/test_host.h"

namespace {

using Ram = std::vector<uint8_t>;
Ram video_ram() { return Ram(pc_video.ram, pc_video.ram + PC_VIDEO_RAM_BYTES); }

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        enter_scratch_directory();
        fresh_machine();
        set_screen_mode(1);
        console_goto(5, 7);
        console_puts("the Atom's own text");
    }
};

TEST_F(Menus, FileMenuRedrawsOnOtherKeysAndQuitsOnQ) {
    Ram before = video_ram();
    type_text("7");
    press_key(SCAN_PGDN, true);   // its scan code is the letter Q
    type_text("Q");
    file_menu();
    EXPECT_TRUE(run_control.stop_requested);
    EXPECT_EQ(video_ram(), before);
    EXPECT_EQ(bios_cursor_column(), 4 + 19);
    EXPECT_EQ(bios_cursor_row(), 6);
}

TEST_F(Menus, FileMenuEscLeavesWithoutQuitting) {
    Ram before = video_ram();
    type_text("x\x1b");
    file_menu();
    EXPECT_FALSE(run_control.stop_requested);
    EXPECT_EQ(video_ram(), before);
}

TEST_F(Menus, HelpAndFileMenuFromTheAtomScreenGoBackToIt) {
    write_byte(0xB000, 0xF0);   // 256x192 graphics
    for (int i = 0; i < 0x1800; i++) atom_memory[0x8000 + i] = static_cast<uint8_t>(i * 13);
    set_screen_mode(0);
    Ram picture = video_ram();
    uint8_t saved_text[sizeof saved_text_screen];
    std::memcpy(saved_text, saved_text_screen, sizeof saved_text);

    type_text("x");
    help_menu();
    EXPECT_FALSE(screen80_active);
    EXPECT_EQ(pc_video.mode, 4);
    EXPECT_EQ(video_ram(), picture);

    type_text("2\x1b\x1b");   // a dialog and back, then out of the menu
    file_menu();
    EXPECT_FALSE(screen80_active);
    EXPECT_EQ(video_ram(), picture);
    EXPECT_EQ(std::memcmp(saved_text, saved_text_screen, sizeof saved_text), 0);
}

}  // namespace
