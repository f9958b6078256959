// Every machine test starts from the program-start state of the PC, the
// address space, the keyboard, the disk controller and the settings.
#pragma once
#include <gtest/gtest.h>

#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

struct MachineTest : ::testing::Test {
    void SetUp() override {
        pc_reset_host();
        settings_reset();
        reset_machine();
    }
    void TearDown() override { disk_close_images(); }
};

// Colour 0-3 of CGA mode-4 pixel (x, y).
inline int cga_pixel(int x, int y) {
    uint8_t byte = pc_video.ram[(y & 1) * 0x2000 + 80 * (y >> 1) + x / 4];
    return (byte >> (6 - 2 * (x % 4))) & 3;
}

inline int cga_lit_pixels() {
    int lit = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) lit += cga_pixel(x, y) != 0;
    return lit;
}

inline uint8_t text_cell_char(int column, int row) { return pc_video.ram[(row * 80 + column) * 2]; }
inline uint8_t text_cell_attr(int column, int row) { return pc_video.ram[(row * 80 + column) * 2 + 1]; }
