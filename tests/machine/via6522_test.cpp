// The 6522 against the data sheet's behaviour, cycle by cycle where the
// timers and flags are concerned.
#include "emulator/machine/via6522.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct ViaTest : ::testing::Test {
    void SetUp() override {
        via = Via6522{};
        via_reset(0);
    }
    uint16_t t1(uint64_t now) { return uint16_t(via_peek(VIA_T1CL, now) | via_peek(VIA_T1CH, now) << 8); }
    uint16_t t2(uint64_t now) { return uint16_t(via_peek(VIA_T2CL, now) | via_peek(VIA_T2CH, now) << 8); }
    uint8_t flags(uint64_t now) { return via_peek(VIA_IFR, now); }
    void start_t1(uint16_t n, uint64_t write_cycle) {
        via_write(VIA_T1CL, uint8_t(n), write_cycle - 1);
        via_write(VIA_T1CH, uint8_t(n >> 8), write_cycle);
    }
};

// Loaded in cycle w, the counter shows N in w+1, counts down to 0 in
// w+1+N, shows FFFF with the flag set in w+N+2, then the latch again: the
// free-running period is N+2.  In one-shot mode it reloads the same way
// but never sets the flag again until T1C-H is written.
TEST_F(ViaTest, TimerOneCountsAndReloadsCycleByCycle) {
    struct Case { uint8_t acr; bool flags_again; };
    for (Case c : {Case{0x00, false}, Case{0x40, true}}) {
        SetUp();
        via_write(VIA_ACR, c.acr, 1);
        start_t1(5, 100);
        const uint16_t expected[] = {5, 4, 3, 2, 1, 0, 0xFFFF, 5, 4, 3, 2, 1, 0, 0xFFFF, 5, 4};
        for (int k = 0; k < 16; k++) {
            uint64_t now = 101 + k;
            EXPECT_EQ(t1(now), expected[k]) << "acr " << int(c.acr) << " cycle w+" << k + 1;
        }
        // The flag: clear up to w+6, set in w+7; a read of T1C-L clears it.
        SetUp();
        via_write(VIA_ACR, c.acr, 1);
        start_t1(5, 100);
        EXPECT_FALSE(flags(106) & VIA_INT_T1);
        EXPECT_TRUE(flags(107) & VIA_INT_T1);
        via_read(VIA_T1CL, 108);
        EXPECT_FALSE(flags(108) & VIA_INT_T1);
        EXPECT_FALSE(flags(113) & VIA_INT_T1);
        EXPECT_EQ(bool(flags(114) & VIA_INT_T1), c.flags_again) << "acr " << int(c.acr);
    }
}

TEST_F(ViaTest, TimerOneFlagClearedByItsLoadsAndByTheFlagRegister) {
    for (int way = 0; way < 4; way++) {
        SetUp();
        start_t1(3, 10);
        ASSERT_TRUE(flags(15) & VIA_INT_T1);
        if (way == 0) via_write(VIA_T1CH, 0, 16);
        if (way == 1) via_write(VIA_T1LH, 0, 16);
        if (way == 2) via_write(VIA_IFR, VIA_INT_T1, 16);
        if (way == 3) via_write(VIA_IFR, uint8_t(0xFF & ~VIA_INT_T1), 16);
        EXPECT_EQ(bool(flags(16) & VIA_INT_T1), way == 3) << "way " << way;
    }
    // A write of the latches alone starts nothing: the counter goes on and
    // takes the new latch at its next reload.
    SetUp();
    via_write(VIA_ACR, 0x40, 1);
    start_t1(9, 10);
    via_write(VIA_T1LL, 2, 12);
    via_write(VIA_T1LH, 0, 13);
    EXPECT_EQ(t1(14), 6);
    EXPECT_EQ(t1(21), 0xFFFF);
    EXPECT_EQ(t1(22), 2);
}

// PB7 goes low when T1C-H is written; one-shot: high at the time-out;
// free-running: it toggles at each, a square wave of period 2(N+2).
TEST_F(ViaTest, TimerOneDrivesPb7) {
    via_write(VIA_DDRB, 0x00, 1);
    via_write(VIA_ACR, 0x80, 2);
    start_t1(4, 10);
    EXPECT_EQ(via_peek(VIA_ORB, 11) & 0x80, 0);
    EXPECT_EQ(via_peek(VIA_ORB, 15) & 0x80, 0);
    EXPECT_EQ(via_peek(VIA_ORB, 16) & 0x80, 0x80);
    EXPECT_EQ(via_peek(VIA_ORB, 40) & 0x80, 0x80);

    SetUp();
    via_write(VIA_ACR, 0xC0, 2);
    start_t1(4, 10);
    std::vector<int> levels;
    for (uint64_t now = 11; now <= 28; now++) levels.push_back(via_peek(VIA_ORB, now) >> 7);
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1}));
}

// The timers jump forward arithmetically; stepping cycle by cycle must give
// the same counters, flags and PB7 wherever the jump lands.
TEST_F(ViaTest, JumpingAheadMatchesCountingEveryCycle) {
    struct Case { uint8_t acr; uint16_t t1_latch; uint16_t t2; };
    for (Case c : {Case{0xC0, 0, 300}, Case{0xC0, 7, 0}, Case{0x80, 3, 70}, Case{0x40, 0xFFFF, 5}}) {
        for (uint64_t span : {1ull, 2ull, 9ull, 1000ull, 70001ull}) {
            SetUp();
            via_write(VIA_ACR, c.acr, 1);
            start_t1(c.t1_latch, 10);
            via_write(VIA_T2CL, uint8_t(c.t2), 11);
            via_write(VIA_T2CH, uint8_t(c.t2 >> 8), 12);
            Via6522 stepped = via;
            via_advance(12 + span);
            Via6522 jumped = via;
            via = stepped;
            for (uint64_t now = 13; now <= 12 + span; now++) via_advance(now);
            EXPECT_EQ(via.t1_counter, jumped.t1_counter) << c.t1_latch << " span " << span;
            EXPECT_EQ(via.t1_reload, jumped.t1_reload) << c.t1_latch << " span " << span;
            EXPECT_EQ(via.pb7, jumped.pb7) << c.t1_latch << " span " << span;
            EXPECT_EQ(via.t2_counter, jumped.t2_counter) << c.t2 << " span " << span;
            EXPECT_EQ(via.ifr, jumped.ifr) << c.t1_latch << " span " << span;
        }
    }
}

// T2 one-shot: the same N+1.5 timing as T1, then it counts on through FFFF
// without a reload and without flagging again; read T2C-L clears the flag.
TEST_F(ViaTest, TimerTwoOneShot) {
    via_write(VIA_T2CL, 0x10, 9);
    via_write(VIA_T2CH, 0x00, 10);
    EXPECT_EQ(t2(11), 0x10);
    EXPECT_EQ(t2(27), 0);
    EXPECT_FALSE(flags(27) & VIA_INT_T2);
    EXPECT_EQ(t2(28), 0xFFFF);
    EXPECT_TRUE(flags(28) & VIA_INT_T2);
    EXPECT_EQ(t2(29), 0xFFFE);
    via_read(VIA_T2CL, 30);
    EXPECT_FALSE(flags(30) & VIA_INT_T2);
    EXPECT_EQ(t2(28 + 0x10000), 0xFFFF);
    EXPECT_FALSE(flags(28 + 0x10000 + 5) & VIA_INT_T2);
}

TEST_F(ViaTest, TimerTwoCountsPb6PulsesInPulseMode) {
    via_write(VIA_ACR, 0x20, 1);
    via_write(VIA_T2CL, 3, 2);
    via_write(VIA_T2CH, 0, 3);
    EXPECT_EQ(t2(5000), 3);   // the clock does not count it
    uint64_t now = 5000;
    for (int pulse = 1; pulse <= 3; pulse++) {
        EXPECT_FALSE(flags(now) & VIA_INT_T2) << pulse;
        via_set_port_b(0xBF, ++now);
        via_set_port_b(0xFF, ++now);
        via_set_port_b(0xFF, ++now);   // no edge: no count
        EXPECT_EQ(t2(now), 3 - pulse);
    }
    EXPECT_TRUE(flags(now) & VIA_INT_T2);
}

TEST_F(ViaTest, InterruptEnableAndTheIrqLine) {
    start_t1(2, 10);
    EXPECT_EQ(via_peek(VIA_IER, 11), 0x80);
    EXPECT_EQ(flags(14), VIA_INT_T1);   // flagged, not enabled: no IRQ, bit 7 clear
    EXPECT_FALSE(via_irq(14));
    via_write(VIA_IER, 0x80 | VIA_INT_T1 | VIA_INT_CA1, 15);
    EXPECT_EQ(via_peek(VIA_IER, 15), 0x80 | VIA_INT_T1 | VIA_INT_CA1);
    EXPECT_TRUE(via_irq(15));
    EXPECT_EQ(flags(15), 0x80 | VIA_INT_T1);
    via_write(VIA_IER, VIA_INT_T1, 16);   // bit 7 clear: the ones written are disabled
    EXPECT_EQ(via_peek(VIA_IER, 16), 0x80 | VIA_INT_CA1);
    EXPECT_FALSE(via_irq(16));
    EXPECT_EQ(flags(16), VIA_INT_T1);
}

// The machine sleeps until via_next_interrupt; the flag must appear there
// and not a cycle earlier.
TEST_F(ViaTest, NextInterruptIsTheCycleTheFlagAppears) {
    struct Case { uint8_t acr; uint8_t enable; uint64_t load_cycle; };
    for (Case c : {Case{0x00, VIA_INT_T1, 100}, Case{0x40, VIA_INT_T1, 100}, Case{0x00, VIA_INT_T2, 100},
                   Case{0x18, VIA_INT_SR, 100}}) {
        SetUp();
        via_write(VIA_ACR, c.acr, 1);
        via_write(VIA_IER, 0x80 | c.enable, 2);
        // A free-running T1 never stops; the others wait for a start.
        if (c.acr != 0x40) {
            EXPECT_EQ(via_next_interrupt(), VIA_NEVER);
        }
        if (c.enable == VIA_INT_T1) start_t1(300, c.load_cycle);
        if (c.enable == VIA_INT_T2) {
            via_write(VIA_T2CL, 44, c.load_cycle - 1);
            via_write(VIA_T2CH, 1, c.load_cycle);
        }
        if (c.enable == VIA_INT_SR) via_write(VIA_SR, 0x55, c.load_cycle);
        via_advance(c.load_cycle + 3);
        uint64_t due = via_next_interrupt();
        ASSERT_NE(due, VIA_NEVER);
        EXPECT_FALSE(via_irq(due - 1)) << int(c.enable);
        EXPECT_TRUE(via_irq(due)) << int(c.enable);
    }
}

TEST_F(ViaTest, PortsReadOutputsWhereDdrSaysAndPinsElsewhere) {
    via_write(VIA_ORB, 0xA5, 1);
    via_write(VIA_DDRB, 0xF0, 2);
    via_set_port_b(0x0F, 3);
    EXPECT_EQ(via_peek(VIA_ORB, 4), 0xAF);
    via_write(VIA_ORA, 0x3C, 5);
    via_write(VIA_DDRA, 0x0F, 6);
    via_set_port_a(0x70, 7);
    EXPECT_EQ(via_peek(VIA_ORA, 8), 0x7C);
    EXPECT_EQ(via_peek(VIA_ORA_NH, 8), 0x7C);
    EXPECT_EQ(via_peek(VIA_DDRA, 8), 0x0F);
    EXPECT_EQ(via_peek(VIA_DDRB, 8), 0xF0);
}

// CA1's edge (falling by default, rising with PCR bit 0) sets its flag; an
// access to ORA clears it, the no-handshake register F does not.
TEST_F(ViaTest, ControlLineFlagsAndWhatClearsThem) {
    via_set_ca1(true, 1);
    EXPECT_EQ(flags(1), 0);
    via_set_ca1(false, 2);
    EXPECT_EQ(flags(2), VIA_INT_CA1);
    via_read(VIA_ORA_NH, 3);
    EXPECT_EQ(flags(3), VIA_INT_CA1);
    via_read(VIA_ORA, 4);
    EXPECT_EQ(flags(4), 0);
    via_write(VIA_PCR, 0x01, 5);
    via_set_ca1(true, 6);
    EXPECT_EQ(flags(6), VIA_INT_CA1);
    via_write(VIA_ORA, 0, 7);
    EXPECT_EQ(flags(7), 0);
    via_set_cb1(false, 8);
    EXPECT_EQ(flags(8), VIA_INT_CB1);
    via_write(VIA_ORB, 0, 9);
    EXPECT_EQ(flags(9), 0);
}

// The printer strobe: CA2 as a manual output driven low and high by PCR
// (as the Atom's kernel prints), or pulsed by a write of ORA.
TEST_F(ViaTest, Ca2StrobesCount) {
    via_write(VIA_PCR, 0x0E, 1);   // CA2 high
    EXPECT_EQ(via.ca2_falls, 0u);
    via_write(VIA_PCR, 0x0C, 2);   // low: a strobe
    via_write(VIA_PCR, 0x0E, 3);
    EXPECT_EQ(via.ca2_falls, 1u);
    via_write(VIA_PCR, 0x0A, 4);   // pulse mode
    via_write(VIA_ORA, 0x41, 5);
    via_write(VIA_ORA_NH, 0x42, 6);   // no handshake
    EXPECT_EQ(via.ca2_falls, 2u);
    EXPECT_TRUE(via.ca2_out);
}

// The shift register: out under the system clock (mode 6) is 8 bits in 16
// cycles with the flag at the end; under T2 (mode 5) each bit takes
// 2(latch + 2) cycles; free-running (mode 4) never ends or flags.
TEST_F(ViaTest, ShiftRegisterShiftsOutAndFlags) {
    via_write(VIA_ACR, 0x18, 1);
    via_write(VIA_SR, 0x81, 10);
    EXPECT_FALSE(flags(25) & VIA_INT_SR);
    EXPECT_TRUE(flags(26) & VIA_INT_SR);
    EXPECT_EQ(via_peek(VIA_SR, 26), 0x81);   // rotated round once
    EXPECT_TRUE(via.cb2_out);                // the last bit out was bit 0
    via_read(VIA_SR, 27);
    EXPECT_FALSE(flags(27) & VIA_INT_SR);

    SetUp();
    via_write(VIA_T2CL, 3, 1);
    via_write(VIA_ACR, 0x14, 2);
    via_write(VIA_SR, 0xF0, 10);
    EXPECT_EQ(via_peek(VIA_SR, 10 + 10 * 4 - 1), 0x87);
    EXPECT_FALSE(flags(10 + 10 * 8 - 1) & VIA_INT_SR);
    EXPECT_TRUE(flags(10 + 10 * 8) & VIA_INT_SR);

    SetUp();
    via_write(VIA_T2CL, 0, 1);
    via_write(VIA_ACR, 0x10, 2);
    via_write(VIA_SR, 0x0F, 10);
    EXPECT_EQ(via_peek(VIA_SR, 10 + 4 * 1003), 0x78);   // 1003 shifts: round 125 times and 3 places
    EXPECT_FALSE(flags(10 + 4 * 1003) & VIA_INT_SR);
}

TEST_F(ViaTest, ShiftRegisterShiftsInOnExternalClock) {
    via_write(VIA_ACR, 0x0C, 1);   // mode 3: in under CB1
    via_read(VIA_SR, 2);
    via.cb2_in = false;
    uint64_t now = 3;
    for (int bit = 0; bit < 8; bit++) {
        via.cb2_in = bit % 2 == 0;
        via_set_cb1(false, now++);
        via_set_cb1(true, now++);
    }
    EXPECT_EQ(via_peek(VIA_SR, now), 0xAA);
    EXPECT_TRUE(flags(now) & VIA_INT_SR);
}

}  // namespace
