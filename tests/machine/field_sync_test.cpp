// The 6847's field sync as the cycle count gives it: 262 lines of 228
// 3.579545 MHz clocks a field, low for the last 32.
#include "emulator/machine/field_sync.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldSync, PeriodAndLowTimeAsTheChipsClocksGiveThem) {
    uint64_t fall = field_sync_next_fall(0);
    const uint64_t first = fall;
    for (int field = 0; field < 600; field++) {
        ASSERT_FALSE(field_sync_high(fall));
        ASSERT_TRUE(field_sync_high(fall - 1));
        uint64_t rise = fall;
        while (!field_sync_high(rise)) rise++;
        // 32 lines of 63.695 us.
        EXPECT_GE(rise - fall, 2038u);
        EXPECT_LE(rise - fall, 2039u);
        uint64_t next = field_sync_next_fall(fall);
        EXPECT_GE(next - fall, 16688u);
        EXPECT_LE(next - fall, 16689u);
        EXPECT_EQ(field_sync_next_fall(next - 1), next);
        fall = next;
    }
    // 600 fields of 16688.1545 cycles, to the cycle: no drift.
    EXPECT_EQ(fall - first, 10012893u);
    EXPECT_TRUE(field_sync_high(0));
}

TEST(FieldSync, FarIntoARunStillExact) {
    // Ten days of Atom time: the products need more than 64 bits.
    const uint64_t far = 864000ull * 1000000ull;
    uint64_t fall = field_sync_next_fall(far);
    EXPECT_FALSE(field_sync_high(fall));
    EXPECT_TRUE(field_sync_high(fall - 1));
    EXPECT_LE(fall - far, 16689u);
}

}  // namespace
