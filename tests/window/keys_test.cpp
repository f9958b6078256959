// Host keys to PC scan codes: the physical US positions, the E0 keys, and
// the keys the window keeps for itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include "emulator/pc/window.h"
#include "emulator/script/script.h"

// Checks the mapping from SDL scancodes to PC set 1 codes, where a result of 0 means the key sends
// nothing and PC_SCAN_EXTENDED marks a code sent after E0. Two tables hold pc_scan_code to literal
// values, a sweep over the whole SDL range looks for codes used twice, and the last test compares
// script_key_code with pc_scan_code. That last comparison has no literal codes of its own, so a
// mistake common to both functions shows up only in the tables. The tests share no state and can
// run in any order.
TEST(PcScanCode, KeysSendTheirSetOneCodes) {
    // The flag is ORed onto the code byte, so the two keys of a pair stay distinct: keypad 4 is
    // plain 0x4B, while the separate Left arrow is E0 | 0x4B.
    constexpr uint16_t E0 = PC_SCAN_EXTENDED;
    // An expected code of 0 is a real check: the key must yield no code at all.
    // SDL_SCANCODE_UNKNOWN and F13 stand for input that has no mapping.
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
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists every wrong
    // key by its SDL name.
    for (const Case& c : cases) EXPECT_EQ(pc_scan_code(c.key), c.code) << SDL_GetScancodeName(c.key);
}

// Every key of a 104-key US keyboard and the 102-key board's extra key,
// row by row as they sit, with the make code the IBM keyboard sends in
// set 1 (E0 | code for the keys sent after the E0 prefix).
TEST(PcScanCode, WholeKeyboardAgainstTheSetOneTable) {
    constexpr uint16_t E0 = PC_SCAN_EXTENDED;
    // Two entries expect 0x2B on purpose: the US backslash and SDL_SCANCODE_NONUSHASH. The extra
    // key beside the left Shift, SDL_SCANCODE_NONUSBACKSLASH, has its own code, 0x56.
    struct Case { SDL_Scancode key; uint16_t code; } keyboard[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
        {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
        {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_SCROLLLOCK, 0x46},
        {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
        {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
        {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
        {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16},
        {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20},
        {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
        {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
        {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_LGUI, E0 | 0x5B}, {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_RALT, E0 | 0x38}, {SDL_SCANCODE_RGUI, E0 | 0x5C},
        {SDL_SCANCODE_APPLICATION, E0 | 0x5D}, {SDL_SCANCODE_RCTRL, E0 | 0x1D},
        {SDL_SCANCODE_INSERT, E0 | 0x52}, {SDL_SCANCODE_HOME, E0 | 0x47}, {SDL_SCANCODE_PAGEUP, E0 | 0x49},
        {SDL_SCANCODE_DELETE, E0 | 0x53}, {SDL_SCANCODE_END, E0 | 0x4F}, {SDL_SCANCODE_PAGEDOWN, E0 | 0x51},
        {SDL_SCANCODE_UP, E0 | 0x48}, {SDL_SCANCODE_LEFT, E0 | 0x4B}, {SDL_SCANCODE_DOWN, E0 | 0x50},
        {SDL_SCANCODE_RIGHT, E0 | 0x4D},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_KP_DIVIDE, E0 | 0x35},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_ENTER, E0 | 0x1C}, {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        // Not sent: F11 is the window's full-screen key; Print Screen and
        // Pause send multi-byte sequences with fake shifts that the Atom's
        // handler would take for Shift and Ctrl.
        {SDL_SCANCODE_F11, 0}, {SDL_SCANCODE_PRINTSCREEN, 0}, {SDL_SCANCODE_PAUSE, 0},
    };
    // Only listed keys are compared. A scancode that gains a code without an entry here goes
    // unnoticed by this loop, and the duplicate sweep below sees it only if its code is already
    // taken.
    for (const Case& c : keyboard) EXPECT_EQ(pc_scan_code(c.key), c.code) << SDL_GetScancodeName(c.key);
}

// Walks all SDL scancodes and remembers in owner, indexed by code, which key last produced it; 0
// means the code is still free. The code is used directly as the index, so pc_scan_code has to
// stay below 0x200, extended flag included.
TEST(PcScanCode, NoTwoKeysShareACodeExceptTheIsoTwin) {
    // A copy-and-paste slip in the table shows up as two keys on one code.
    int owner[0x200] = {};
    // Starts at 1 because scancode 0 is SDL_SCANCODE_UNKNOWN, and a 0 stored in owner could not be
    // told from a free slot.
    for (int key = 1; key < SDL_NUM_SCANCODES; ++key) {
        const uint16_t code = pc_scan_code(key);
        // Keys that send nothing all return 0 and would be reported as sharing it.
        // SDL_SCANCODE_NONUSHASH is left out because it shares 0x2B with the backslash by design.
        if (code == 0 || key == SDL_SCANCODE_NONUSHASH) continue;
        // If A (scancode 4) and B (scancode 5) both gave 0x1E, owner[0x1E] would hold 4 when B
        // arrives, and the message would name B first, then A.
        EXPECT_EQ(owner[code], 0) << SDL_GetScancodeName(SDL_Scancode(key)) << " and "
                                  << SDL_GetScancodeName(SDL_Scancode(owner[code]));
        // Stored even after a failure, so a third key on the same code is reported against the
        // second one.
        owner[code] = key;
    }
}

// A script's key names send what the window sends for the same key.
TEST(PcScanCode, ScriptKeyNamesMatchTheWindowsKeys) {
    // Plain Ctrl and Alt mean the left-hand keys, just as LCtrl and LAlt do. The lower-case "q"
    // checks that a letter's name is accepted in that form too.
    struct Case { const char* name; SDL_Scancode key; } names[] = {
        {"A", SDL_SCANCODE_A}, {"q", SDL_SCANCODE_Q}, {"Z", SDL_SCANCODE_Z}, {"1", SDL_SCANCODE_1},
        {"0", SDL_SCANCODE_0}, {"F1", SDL_SCANCODE_F1}, {"F10", SDL_SCANCODE_F10}, {"F12", SDL_SCANCODE_F12},
        {"Esc", SDL_SCANCODE_ESCAPE}, {"Enter", SDL_SCANCODE_RETURN}, {"Space", SDL_SCANCODE_SPACE},
        {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Tab", SDL_SCANCODE_TAB}, {"LShift", SDL_SCANCODE_LSHIFT},
        {"RShift", SDL_SCANCODE_RSHIFT}, {"Ctrl", SDL_SCANCODE_LCTRL}, {"LCtrl", SDL_SCANCODE_LCTRL},
        {"RCtrl", SDL_SCANCODE_RCTRL}, {"Alt", SDL_SCANCODE_LALT}, {"LAlt", SDL_SCANCODE_LALT},
        {"RAlt", SDL_SCANCODE_RALT}, {"CapsLock", SDL_SCANCODE_CAPSLOCK}, {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
        {"ScrollLock", SDL_SCANCODE_SCROLLLOCK}, {"Insert", SDL_SCANCODE_INSERT}, {"Delete", SDL_SCANCODE_DELETE},
        {"Home", SDL_SCANCODE_HOME}, {"End", SDL_SCANCODE_END}, {"PgUp", SDL_SCANCODE_PAGEUP},
        {"PgDn", SDL_SCANCODE_PAGEDOWN}, {"Up", SDL_SCANCODE_UP}, {"Down", SDL_SCANCODE_DOWN},
        {"Left", SDL_SCANCODE_LEFT}, {"Right", SDL_SCANCODE_RIGHT}, {"Minus", SDL_SCANCODE_MINUS},
        {"Equals", SDL_SCANCODE_EQUALS}, {"LBracket", SDL_SCANCODE_LEFTBRACKET},
        {"RBracket", SDL_SCANCODE_RIGHTBRACKET}, {"Semicolon", SDL_SCANCODE_SEMICOLON},
        {"Apostrophe", SDL_SCANCODE_APOSTROPHE}, {"Grave", SDL_SCANCODE_GRAVE},
        {"Backslash", SDL_SCANCODE_BACKSLASH}, {"Comma", SDL_SCANCODE_COMMA}, {"Period", SDL_SCANCODE_PERIOD},
        {"Slash", SDL_SCANCODE_SLASH}, {"KP0", SDL_SCANCODE_KP_0}, {"KP1", SDL_SCANCODE_KP_1},
        {"KP2", SDL_SCANCODE_KP_2}, {"KP3", SDL_SCANCODE_KP_3}, {"KP4", SDL_SCANCODE_KP_4},
        {"KP5", SDL_SCANCODE_KP_5}, {"KP6", SDL_SCANCODE_KP_6}, {"KP7", SDL_SCANCODE_KP_7},
        {"KP8", SDL_SCANCODE_KP_8}, {"KP9", SDL_SCANCODE_KP_9}, {"KPPeriod", SDL_SCANCODE_KP_PERIOD},
        {"KPEnter", SDL_SCANCODE_KP_ENTER}, {"KPSlash", SDL_SCANCODE_KP_DIVIDE},
        {"KPStar", SDL_SCANCODE_KP_MULTIPLY}, {"KPMinus", SDL_SCANCODE_KP_MINUS},
        {"KPPlus", SDL_SCANCODE_KP_PLUS},
    };
    for (const Case& c : names) {
        // Set afresh for each name, so a result left from the previous one cannot make this one
        // match.
        uint8_t code = 0;
        bool extended = false;
        // ASSERT ends the test at a name that is not recognised, since there would be no code
        // worth comparing; later names are then not checked.
        ASSERT_TRUE(script_key_code(c.name, &code, &extended)) << c.name;
        // script_key_code returns the byte and the E0 flag separately, so they are joined into the
        // window's form first: RCtrl gives 0x1D and true, which becomes PC_SCAN_EXTENDED | 0x1D.
        EXPECT_EQ(code | (extended ? PC_SCAN_EXTENDED : 0), pc_scan_code(c.key)) << c.name;
    }
    // Left unset because only the return value is checked for the names below.
    uint8_t code;
    bool extended;
    // Names that must be refused: "KP" is a prefix with no key after it, and "Shift" needs a side,
    // unlike Ctrl and Alt. "Win" is refused although the window does send codes for the two GUI
    // keys.
    for (const char* unknown : {"F13", "KP", "Shift", "Win"})
        EXPECT_FALSE(script_key_code(unknown, &code, &extended)) << unknown;
}
