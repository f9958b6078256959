// The monitor's l and w commands against real files in a scratch directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/cpu/cpu.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/monitor.h"
#include "emulator/pc/host_keyboard.h"
#include "tests/monitor/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MonitorFiles : public ::testing::Test {
protected:
    void SetUp() override {
        enter_scratch_directory();
        fresh_machine(4);
        // The first field is the PC, which l falls back on as its address when the line gives
        // none.
        cpu = CpuState{0x1000, 0xFF, 0, 0, 0, 0x04};
        write_file("prog.bin", {0x11, 0x22, 0x33});
        write_text_file("prog.hex", ":03030000AABBCCC9\r\n:00000001FF\r\n");
        // BASIC's program area: page 29 up to Top 2A00.
        atom_memory[0x0012] = 0x29;
        atom_memory[0x000D] = 0x00;
        atom_memory[0x000E] = 0x2A;
        for (int i = 0; i < 0x200; i++) atom_memory[0x2900 + i] = static_cast<uint8_t>(i * 7);
        for (int i = 0; i < 0x10; i++) atom_memory[0xFFF0 + i] = static_cast<uint8_t>(0xF0 + i);
    }
    void run(const char* keys) {
        // The keys must be queued before the monitor starts, as it reads them within the call; the
        // added c is the command that leaves it again.
        type_text(keys);
        type_text("c\r");
        maintenance_monitor();
        restore_keyboard_handler();
    }
    static Bytes memory(uint16_t from, int count) {
        // The sum is pointer arithmetic, not 16-bit: for FFF0 and 10 hex the end is one past FFFF
        // and does not wrap to 0.
        return Bytes(atom_memory + from, atom_memory + from + count);
    }
};

TEST_F(MonitorFiles, LoadReadsTheFieldsUpToTheFirstThatDoesNotFit) {
    struct Case {
        const char* keys;
        const char* shown;
        uint16_t address;
        Bytes bytes;
    };
    // The shown text is the message on row 6, empty when the load succeeds. An Intel hex file goes
    // to its own address, 0300, whatever number was typed.
    const Case cases[] = {
        {"l\r", ">> No file <<", 0x4000, {0, 0, 0}},
        {"l nosuch.bin 4000\r", "File 'nosuch.bin' : ** Not found **", 0x4000, {0, 0, 0}},
        {"l prog.bin 4000\r", "", 0x4000, {0x11, 0x22, 0x33}},
        {"l PROG.BIN 4000\r", "", 0x4000, {0x11, 0x22, 0x33}},   // DOS names are case-blind
        // A type letter without an address is not read: a binary load at
        // the number of the line before, here the PC at entry.
        {"l prog.bin i\r", "", 0x1000, {0x11, 0x22, 0x33}},
        {"l prog.hex 0 i\r", "", 0x0300, {0xAA, 0xBB, 0xCC}},
        {"l prog.hex 5000 I\r", "", 0x0300, {0xAA, 0xBB, 0xCC}},
        // A lone b is the address B.
        {"l prog.bin b\r", "", 0x000B, {0x11, 0x22, 0x33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        run(c.keys);
        EXPECT_EQ(screen_row(6), c.shown);
        EXPECT_EQ(screen_row(c.shown[0] ? 8 : 7), "-c");
        EXPECT_EQ(memory(c.address, 3), c.bytes);
    }
}

TEST_F(MonitorFiles, WriteTakesBasicsProgramAreaByDefaultAndStopsAtFFFF) {
    struct Case {
        const char* keys;
        const char* shown;
        Bytes contents;
    };
    // The expected bytes are copied here once and still fit later rounds, because SetUp fills in
    // the same values each time. Unlike the F2 save, w leaves out the byte at Top: 2A00 - 2900 is
    // 100 hex, 256 bytes. A start of 0 means the default 2900, and the second number is a
    // hexadecimal count: 10 is 16 bytes. From FFF0 only 16 of the 100 hex bytes asked for are
    // left.
    const Case cases[] = {
        {"w\r", ">> No file <<", {}},
        {"w out.bin\r", ">> Write to file 'out.bin' : Saved 256 bytes", memory(0x2900, 0x100)},
        {"w out.bin 0 10\r", ">> Write to file 'out.bin' : Saved 16 bytes", memory(0x2900, 0x10)},
        {"w out.bin fff0 100\r", ">> Write to file 'out.bin' : Saved 16 bytes", memory(0xFFF0, 0x10)},
        // Top below the start: nothing to write.
        {"w out.bin 3000\r", ">> Write to file 'out.bin' : Saved 0 bytes", {}},
        {"w nodir/out.bin\r", ">> Write to file 'nodir/out.bin' : ** Open error **", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        run(c.keys);
        EXPECT_EQ(screen_row(6), c.shown);
        EXPECT_EQ(screen_row(8), "-c");
        EXPECT_EQ(read_file("out.bin"), c.contents);
    }
}

TEST_F(MonitorFiles, WriteErrorIsNotReportedAsSaved) {
    // /dev/full can be opened, so this gets past the open error and fails only at the writing.
    run("w /dev/full\r");
    EXPECT_EQ(screen_row(6), ">> Write to file '/dev/full' : ** Write error **");
}

}  // namespace
