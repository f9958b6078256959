// Host keys to PC scan codes: the physical US positions, the E0 keys, and
// the keys the window keeps for itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include "emulator/pc/window.h"

TEST(PcScanCode, KeysSendTheirSetOneCodes) {
    constexpr uint16_t E0 = PC_SCAN_EXTENDED;
    struct Case { SDL_Scancode key; uint16_t code; } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        // The separate cursor and editing block sends the keypad code after E0.
        {SDL_SCANCODE_UP, E0 | 0x48}, {SDL_SCANCODE_DOWN, E0 | 0x50},
        {SDL_SCANCODE_LEFT, E0 | 0x4B}, {SDL_SCANCODE_RIGHT, E0 | 0x4D},
        {SDL_SCANCODE_INSERT, E0 | 0x52}, {SDL_SCANCODE_DELETE, E0 | 0x53},
        {SDL_SCANCODE_HOME, E0 | 0x47}, {SDL_SCANCODE_END, E0 | 0x4F},
        {SDL_SCANCODE_PAGEUP, E0 | 0x49}, {SDL_SCANCODE_PAGEDOWN, E0 | 0x51},
        {SDL_SCANCODE_RCTRL, E0 | 0x1D}, {SDL_SCANCODE_RALT, E0 | 0x38},
        {SDL_SCANCODE_KP_ENTER, E0 | 0x1C}, {SDL_SCANCODE_KP_DIVIDE, E0 | 0x35},
        // F11 switches full screen and never reaches the emulator.
        {SDL_SCANCODE_F11, 0}, {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F13, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pc_scan_code(c.key), c.code) << SDL_GetScancodeName(c.key);
}

TEST(PcScanCode, NoTwoKeysShareACodeExceptTheIsoTwin) {
    // A copy-and-paste slip in the table shows up as two keys on one code.
    int owner[0x200] = {};
    for (int key = 1; key < SDL_NUM_SCANCODES; ++key) {
        const uint16_t code = pc_scan_code(key);
        if (code == 0 || key == SDL_SCANCODE_NONUSHASH) continue;
        EXPECT_EQ(owner[code], 0) << SDL_GetScancodeName(SDL_Scancode(key)) << " and "
                                  << SDL_GetScancodeName(SDL_Scancode(owner[code]));
        owner[code] = key;
    }
}
