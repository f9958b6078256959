// The atom model's cassette interface on port C: the 2400 Hz clock on bit
// 4, a tape played onto bit 5 at 300 baud, the deck's PLAY and STOP, and
// the signal written on bits 0-1 decoded back into bytes and written out.
#include <unistd.h>

#include <string>
#include <vector>

#include "emulator/machine/cassette.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/ppi8255.h"
#include "emulator/machine/tape_signal.h"
#include "emulator/machine/uef.h"
#include "machine_fixture.h"

namespace {

struct TapeSignalTest : MachineTest {
    void SetUp() override {
        MachineTest::SetUp();
        machine_model = MACHINE_ATOM;
        cassette_eject();
        cassette.recording = false;
    }
    void TearDown() override {
        cassette_eject();
        cassette.recording = false;
        cassette_set_fast(false);
        machine_model = MACHINE_CLASSIC;
        memory_map_update();
        MachineTest::TearDown();
    }
    void put_tape(const std::vector<std::pair<uint32_t, uint8_t>>& bytes) {
        tape_bytes_clear(cassette.tape);
        for (auto [tone, value] : bytes) tape_bytes_add(cassette.tape, value, tone);
        cassette.loaded = true;
        cassette_rewind();
    }
    uint8_t bit5(uint64_t cycle) { return tape_signal_input(cycle) & 0x20; }
    // The lengths of the half cycles on bit 5 from FROM to TO, as S (2400
    // Hz) and L (1200 Hz); anything else is shown as '?'.
    std::string halves(uint64_t from, uint64_t to) {
        std::string kinds;
        uint8_t level = bit5(from);
        uint64_t edge = from;
        bool first = true;
        for (uint64_t cycle = from + 1; cycle < to; cycle++) {
            if (bit5(cycle) == level) continue;
            level = bit5(cycle);
            uint64_t length = cycle - edge;
            edge = cycle;
            if (first) {   // the half in hand when the deck started
                first = false;
                continue;
            }
            kinds += length >= 208 && length <= 209 ? 'S' : length >= 416 && length <= 417 ? 'L' : '?';
        }
        return kinds;
    }
};

std::string bits_of(uint8_t value) {
    std::string out = std::string(8, 'L');   // the start bit
    for (int bit = 0; bit < 8; bit++) out += (value >> bit) & 1 ? std::string(16, 'S') : std::string(8, 'L');
    return out + std::string(16, 'S');        // the stop bit
}

TEST_F(TapeSignalTest, ClockOnBitFourAndTheTapeOnBitFiveAtThreeHundredBaud) {
    // 2400 Hz from the processor's 1 MHz: 625/3 cycles a half.
    const std::pair<uint64_t, uint8_t> clock[] = {{0, 0x10}, {208, 0x10}, {209, 0x00}, {416, 0x00}, {417, 0x10},
                                                  {1000000, 0x10}, {1000209, 0x00}};
    for (auto [cycle, bit] : clock) EXPECT_EQ(tape_signal_input(cycle) & 0x10, bit) << cycle;
    // The same through the 8255, whatever port C holds.
    set_port_byte(0xB002, 0xFF);
    EXPECT_EQ(ppi_peek(0xB002) & 0x30, tape_signal_input(cpu_cycles) & 0x30);

    // No tape: bit 5 stands still.  (The first half on the tape is not
    // measured below: the deck started inside it.)
    EXPECT_EQ(halves(0, 50000), "");
    put_tape({{4, 0x2A}, {0, 0x00}, {0, 0xFF}});
    tape_signal_heard(0xFBEE, 1000);   // the kernel reads a byte: the deck starts
    std::string expected = std::string(8, 'S') + bits_of(0x2A) + bits_of(0x00) + bits_of(0xFF);
    EXPECT_EQ(halves(1000, 1000 + 2000 + 3 * 33334), expected.substr(1));
    EXPECT_EQ(cassette.position, 3u);
}

TEST_F(TapeSignalTest, DeckStartsAndStopsWithTheKernelOrByHand) {
    put_tape({{24000, 0x55}});   // ten seconds of tone, then a byte
    EXPECT_FALSE(tape_signal_moving(0));
    tape_signal_heard(0xF000, 0);        // not the tape's routines
    EXPECT_FALSE(tape_signal_moving(10));
    tape_signal_heard(0xFBA4, 100);      // the wait for a block
    EXPECT_TRUE(tape_signal_moving(400000));
    EXPECT_NE(halves(400000, 401000), "");
    // Half a second after the kernel last listened, the tape stops where it is.
    EXPECT_FALSE(tape_signal_moving(700000));
    uint8_t level = bit5(700000);
    EXPECT_EQ(halves(700000, 900000), "");
    EXPECT_EQ(bit5(2000000), level);
    tape_signal_heard(0xFCCD, 2000000);
    EXPECT_TRUE(tape_signal_moving(2000001));
    EXPECT_EQ(halves(2000000, 2010000).find_first_not_of('S'), std::string::npos);
    // PLAY by hand holds without the kernel, until STOP.
    tape_signal_play(true, 3000000);
    EXPECT_TRUE(tape_signal_moving(6000000));
    tape_signal_play(false, 6000000);
    EXPECT_FALSE(tape_signal_moving(6000001));
    // A rewind stops the deck, and the tape starts again with its tone.
    cassette_rewind();
    EXPECT_FALSE(tape_signal_moving(6000002));
    tape_signal_heard(0xFBEE, 7000000);
    EXPECT_EQ(cassette.position, 1u);
    EXPECT_EQ(halves(7000000, 7100000).find_first_not_of('S'), std::string::npos);
}

// The kernel's SAVE: bit 1 gates the clock onto the tape for a 1 bit, bit
// 0 toggles every cycle of the clock for a 0 bit; its loops wait on the
// clock, so each change comes some cycles after the clock's edge.
struct Writer {
    uint64_t cycle = 5000;
    unsigned jitter = 0;
    void out(uint8_t value) {
        jitter = (jitter * 7 + 13) % 29;   // 0-28 cycles late
        write_port_c(value, cycle + jitter);
    }
    static void write_port_c(uint8_t value, uint64_t cycle) { tape_signal_output(value, cycle); }
    void tone(uint64_t cycles) {
        out(0x07);
        cycle += cycles;
    }
    void byte(uint8_t value) {
        zero();
        for (int bit = 0; bit < 8; bit++) (value >> bit) & 1 ? tone(10000 / 3) : zero();
        tone(10000 / 3 + 420);   // the stop bit, and the time to the next byte
    }
    void zero() {
        for (int cycle = 0; cycle < 4; cycle++) {
            out(0x04);
            this->cycle += 417;
            out(0x05);
            this->cycle += 417;
        }
    }
};

TEST_F(TapeSignalTest, RecordsTheBytesAndTonesSaveWritesAndEachBlockAtItsEnd) {
    char folder[] = "/tmp/vandor-tape-signal-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/rec.uef";
    cassette_record_to(path.c_str(), "rec.uef");
    Writer writer;
    writer.tone(2000000);   // the tone since reset
    tape_signal_heard(0xFB3B, writer.cycle);   // SAVE's block begins: 2 s of lead
    writer.tone(2000000);
    for (uint8_t value : {0x2A, 0x00, 0xFF}) writer.byte(value);
    writer.tone(500000);    // between header and data
    writer.byte(0x80);
    writer.out(0x04);       // the tone off at the block's end
    EXPECT_EQ(access(path.c_str(), F_OK), -1);   // not yet: a 0 bit looks the same
    tape_signal_catch_up(writer.cycle + 500);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    tape_signal_catch_up(writer.cycle + 2000);

    EXPECT_EQ(cassette.recorded.data, (std::vector<uint8_t>{0x2A, 0x00, 0xFF, 0x80}));
    ASSERT_EQ(cassette.recorded.tone_before.size(), 4u);
    EXPECT_NEAR(cassette.recorded.tone_before[0], 4800, 2);
    EXPECT_EQ(cassette.recorded.tone_before[1], 0u);   // the slack after a stop bit is no tone
    EXPECT_EQ(cassette.recorded.tone_before[2], 0u);
    EXPECT_NEAR(cassette.recorded.tone_before[3], 1200, 2);
    // The block went to the record file, whole.
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> image(4096);
    image.resize(fread(image.data(), 1, image.size(), file));
    fclose(file);
    TapeBytes back;
    char cause[200];
    ASSERT_TRUE(uef_parse(image.data(), image.size(), back, cause, sizeof cause)) << cause;
    EXPECT_EQ(back.data, cassette.recorded.data);
    // The fast tape trap records instead of the signal while it is on.
    cassette_set_fast(true);
    writer.tone(100000);
    writer.byte(0x11);
    writer.out(0x04);
    EXPECT_EQ(cassette.recorded.data.size(), 4u);
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace
