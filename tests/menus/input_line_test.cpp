// The dialogs' line input: its limit, its cancel key and the keys it ignores.
#include <gtest/gtest.h>

#include <string>

#include "emulator/frontend/menus.h"
#include "tests/monitor/test_host.h"

namespace {

TEST(InputLine, EndsOnEnterEscOrTheKeyAfterAFullLine) {
    struct Case {
        const char* keys;
        int extended_key;   // pressed after the keys when not 0
        int limit;
        int result;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"abc\r", 0, 64, '\r', "abc", "abc"},
        {"ab\x1b", 0, 64, 0x1B, "ab", "ab"},
        // A full line ends on the next key, which is not stored.
        {"abcde", 0, 5, 'e', "abcd", "abcd"},
        {"abcd\x1b", 0, 5, 0x1B, "abcd", "abcd"},
        {"\b\ba\bb\r", 0, 64, '\r', "b", "b"},
        {"a\t~\r", 0, 64, '\r', "a~", "a~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh_machine();
        type_text(c.keys);
        char buffer[64];
        int limit = c.limit;
        EXPECT_EQ(input_line(buffer, limit), c.result);
        EXPECT_STREQ(buffer, c.stored);
        EXPECT_EQ(limit, static_cast<int>(std::string(c.stored).size()));
        EXPECT_EQ(screen_row(1), c.shown);
    }
}

TEST(InputLine, FunctionAndArrowKeysAddNothingAndLeaveNothingBehind) {
    fresh_machine();
    type_text("a");
    press_key(SCAN_F1);
    press_key(SCAN_UP, true);
    type_text("b\r");
    char buffer[64];
    int limit = 64;
    EXPECT_EQ(input_line(buffer, limit), '\r');
    EXPECT_STREQ(buffer, "ab");

    // An arrow ending a full line: its scan code (48, "H") must not turn
    // up in the next input.
    type_text("1234");
    press_key(SCAN_UP, true);
    type_text("5\r");
    limit = 5;
    EXPECT_EQ(input_line(buffer, limit), 0);
    EXPECT_STREQ(buffer, "1234");
    limit = 5;
    EXPECT_EQ(input_line(buffer, limit), '\r');
    EXPECT_STREQ(buffer, "5");
}

}  // namespace
