// The typing queue in front of the keyboard handler: overlapping keys one
// at a time, held and spaced by the Atom's B001 reads, modifiers with the
// key as pressed, direct keys, pasted text and its line ends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "emulator/machine/keyboard.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/typing.h"

namespace {

constexpr uint16_t A = 0x1E, S = 0x1F, B = 0x30, SHIFT = 0x2A;

struct TypingTest : ::testing::Test {
    uint64_t now = 0;
    void SetUp() override {
        host_keyboard_reset();
        keyboard_reset();
        typing_reset();
        bios_keyboard_flags_417 = 0x40;   // Caps Lock on, as during a run
        install_keyboard_handler();
    }
    void TearDown() override { restore_keyboard_handler(); }
    static bool held(uint8_t code) { return held_keys[code >> 6].load() >> (code & 63) & 1; }
    // The Atom scans its keyboard `reads` times, then the host has its turn.
    void turn(uint32_t reads = 0) {
        keyboard_matrix_reads += reads;
        now += 1000;
        typing_service(now, false);
    }
};

TEST_F(TypingTest, OverlappingKeysReachTheMatrixOneAtATime) {
    typing_key_event(A, false);
    typing_key_event(S, false);
    turn();
    EXPECT_TRUE(held(A));
    EXPECT_FALSE(held(S));
    typing_key_event(A, true);
    turn(10);
    EXPECT_TRUE(held(A)) << "held until the Atom has scanned it long enough";
    turn(1000);
    EXPECT_FALSE(held(A));
    EXPECT_FALSE(held(S)) << "the gap after the release comes first";
    turn(1000);
    EXPECT_TRUE(held(S));
    typing_key_event(S, true);
    turn(1000);
    EXPECT_FALSE(held(S));
    EXPECT_FALSE(typing_busy());
}

TEST_F(TypingTest, ShiftGoesWithTheKeyAsPressed) {
    typing_key_event(A, false);
    typing_key_event(SHIFT, false);
    typing_key_event(B, false);
    typing_key_event(SHIFT, true);
    typing_key_event(A, true);
    typing_key_event(B, true);
    turn();
    EXPECT_TRUE(held(A));
    EXPECT_EQ(pc_shift_down, 0) << "A was pressed without Shift";
    turn(1000);
    EXPECT_FALSE(held(A));
    turn();
    EXPECT_EQ(pc_shift_down, 1) << "B's Shift settles during the gap";
    EXPECT_FALSE(held(B));
    turn(1000);
    EXPECT_TRUE(held(B));
    EXPECT_EQ(pc_shift_down, 1);
    turn(1000);
    EXPECT_FALSE(held(B));
    EXPECT_EQ(pc_shift_down, 1) << "one change a turn: the release first";
    turn();
    EXPECT_EQ(pc_shift_down, 0) << "back to what the user holds";
}

// Ctrl-F9 typed in one burst: the run loop waits for F9's release and then
// reads Ctrl, so Ctrl must still be down when F9 comes up.
TEST_F(TypingTest, AFunctionKeysReleaseComesBeforeItsModifiersChange) {
    for (auto [code, released] : {std::pair{0x1D, false}, {0x43, false}, {0x43, true}, {0x1D, true}})
        typing_key_event(uint16_t(code), released);
    turn();
    turn();
    EXPECT_EQ(last_scan_code, 0x43);
    typing_poll();   // the run loop's wait for the release
    EXPECT_EQ(last_scan_code, 0);
    EXPECT_EQ(bios_keyboard_flags_417 & 0x04, 0x04) << "Ctrl as F9 went up";
    typing_poll();
    EXPECT_EQ(bios_keyboard_flags_417 & 0x04, 0);
}

TEST_F(TypingTest, DirectKeysAndTheBiosGoAtOnce) {
    typing_set_mode(KEYS_DIRECT);
    typing_key_event(A, false);
    typing_key_event(S, false);
    EXPECT_TRUE(held(A));
    EXPECT_TRUE(held(S));
    typing_key_event(A, true);
    EXPECT_FALSE(held(A));
    EXPECT_TRUE(held(S));

    typing_set_mode(KEYS_TYPING);
    restore_keyboard_handler();   // a menu reads the BIOS
    typing_key_event(A, false);
    typing_key_event(A, true);
    EXPECT_TRUE(bios_key_available());
}

// Presses as the handler saw them: scan code and whether PC Shift was down.
std::vector<std::pair<uint16_t, int>> typed(TypingTest& test, int turns) {
    std::vector<std::pair<uint16_t, int>> seen;
    uint16_t last = 0;
    for (int i = 0; i < turns; i++) {
        test.turn(500);
        const uint16_t code = last_scan_code.load();
        if (code != 0 && code != last) seen.push_back({code, pc_shift_down.load()});
        last = code;
    }
    return seen;
}

TEST_F(TypingTest, TextIsTypedAfterTheBootWithLineEndsAsReturn) {
    // CR LF, LF and CR are one Return each; the tab, the control character
    // and the two bytes of a UTF-8 letter are skipped.
    const char text[] = "aB\r\n1\t\x01\xC3\xA9\n=\r";
    EXPECT_EQ(typing_queue_text(text, sizeof text - 1), 7u);
    turn();
    EXPECT_EQ(last_scan_code, 0) << "nothing before the Atom waits at its prompt";
    const std::vector<std::pair<uint16_t, int>> expected = {
        {A, 1}, {B, 0}, {0x1C, 0}, {0x02, 0}, {0x1C, 0}, {0x0D, 0}, {0x1C, 0},
    };
    EXPECT_EQ(typed(*this, 200), expected);
    EXPECT_FALSE(typing_busy());
}

TEST_F(TypingTest, ALongTextArrivesWhole) {
    // More presses than a listing of a few pages: the queue grows with the
    // text instead of dropping its end.
    std::string text;
    for (int i = 0; i < 6000; i++) text += "ab";
    EXPECT_EQ(typing_queue_text(text.data(), text.size()), text.size());
    const auto seen = typed(*this, 60000);
    ASSERT_EQ(seen.size(), text.size());
    EXPECT_EQ(seen.front().first, A);
    EXPECT_EQ(seen.back().first, B);
    EXPECT_FALSE(typing_busy());
}

TEST_F(TypingTest, AKeyPressedStopsAPaste) {
    typing_queue_text("ABB", 3);
    turn();
    turn(5000);
    EXPECT_TRUE(held(A));
    typing_key_event(S, false);
    typing_key_event(S, true);
    const std::vector<std::pair<uint16_t, int>> expected = {{S, 0}};
    EXPECT_EQ(typed(*this, 50), expected);
}

}  // namespace
