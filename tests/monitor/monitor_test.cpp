// The maintenance monitor driven through the BIOS key queue, its screen
// compared line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/monitor.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "tests/monitor/test_host.h"

namespace {

using Rows = std::vector<std::string>;

// Each test enters the monitor with the cursor on row 4, below the three
// status lines, so the register line is row 4 and the first prompt row 5.
class Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_machine(4);
        cpu = CpuState{0x1000, 0xFF, 0x00, 0x00, 0x00, 0x04};
        atom_memory[0x1000] = 0xA9;   // LDA @#41
        atom_memory[0x1001] = 0x41;
    }
    // Type the lines and leave with c, so the queue never runs dry.
    void run(const char* keys) {
        type_text(keys);
        type_text("c\r");
        // Returns only once a command resumes the run. Here that is the added c, which is why the
        // expected screens end with a -c row.
        maintenance_monitor();
    }
};

// Holds only for the registers and the two bytes SetUp stores; a test that changes PC needs its
// own line.
const char* const REGISTER_LINE = "PC:1000 Op:A9  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: LDA @#41";

TEST_F(Monitor, EntryShowsStatusAndRegisterLineAndEnterAloneDoesNothing) {
    run("\r");
    EXPECT_EQ(screen_row(1), std::string(59, ' ') + "Step mode OFF");
    EXPECT_EQ(screen_row(2), std::string(59, ' ') + "Xray mode OFF");
    EXPECT_EQ(screen_row(3), std::string(59, ' ') + "BreakDetect OFF");
    EXPECT_EQ(screen_rows(4, 6), (Rows{REGISTER_LINE, "-c", ""}));
    EXPECT_TRUE(run_control.continue_after_brk);
    EXPECT_TRUE(keyboard_handler_installed());
}

TEST_F(Monitor, DumpThenEnterShowsTheNext128Bytes) {
    for (int i = 0; i < 0x100; i++) atom_memory[0x4000 + i] = static_cast<uint8_t>(i);
    // A dump is eight rows of 16 bytes, so Enter alone goes on at 4080. Rows 6 to 13 and 16 to 23
    // hold the dumps, each followed by an empty row, and the last prompt lands on row 25 without
    // scrolling.
    run("d 4000\r\r");
    EXPECT_EQ(screen_row(5), "-d 4000");
    EXPECT_EQ(screen_row(6),
              "4000: 00 01 02 03 04 05 06 07 - 08 09 0A 0B 0C 0D 0E 0F |................|");
    EXPECT_EQ(screen_row(9),
              "4030: 30 31 32 33 34 35 36 37 - 38 39 3A 3B 3C 3D 3E 3F |0123456789:;<=>?|");
    // The character column shows 20 to 7E as they are and a dot for the rest, so 7F at the end of
    // this row is a dot.
    EXPECT_EQ(screen_row(13),
              "4070: 70 71 72 73 74 75 76 77 - 78 79 7A 7B 7C 7D 7E 7F |pqrstuvwxyz{|}~.|");
    EXPECT_EQ(screen_rows(14, 16),
              (Rows{"", "-", "4080: 80 81 82 83 84 85 86 87 - 88 89 8A 8B 8C 8D 8E 8F |................|"}));
    EXPECT_EQ(screen_row(23).substr(0, 6), "40F0: ");
    EXPECT_EQ(screen_rows(24, 25), (Rows{"", "-c"}));
}

TEST_F(Monitor, DumpReadsThroughTheIoPage) {
    // One read of B002 per dump line covering it: bit 7 flips once.
    set_port_byte(0xB002, 0x7F);
    // A sector read in progress: the result register ends it.
    write_byte(0x0A00, 0x53);
    // The command's three parameter bytes, written one after the other to the same address.
    write_byte(0x0A01, 0x00);
    write_byte(0x0A01, 0x00);
    write_byte(0x0A01, 0x01);
    // Without a raised disk line here, finding it low after the dump would prove nothing.
    ASSERT_TRUE(irq_lines & IRQ_DISK);
    run("d b000\rd a00\r");
    EXPECT_EQ(screen_row(6).substr(0, 20), "B000: 00 FF FF 00 00");
    // One flip turns 7F into FF. Reading the port a second time, say for the character column,
    // would have turned it back into 7F.
    EXPECT_EQ(atom_memory[0xB002], 0xFF);
    // 0A01 shows result 10, the number the DOS prints as DISK ERROR 10. Having been read by the
    // dump, it drops the disk line.
    EXPECT_EQ(screen_row(16).substr(0, 20), "0A00: 84 10 FF FF 00");
    EXPECT_FALSE(irq_lines & IRQ_DISK);
}

struct RegisterCase {
    const char* keys;
    const char* shown;
    uint16_t pc;
    uint8_t sp, a, x, y, p;
};

TEST_F(Monitor, RegisterCommand) {
    // Values are cut to the register's eight bits: 1FE puts FE in X, and 1C0 puts C0 in SP, though
    // SP is printed with four digits. Letters may be of either case. A missing or unknown register
    // name prints the register line and changes nothing.
    const RegisterCase cases[] = {
        {"r a 41\r", "A: 41", 0x1000, 0xFF, 0x41, 0x00, 0x00, 0x04},
        {"R X 1FE\r", "X: FE", 0x1000, 0xFF, 0x00, 0xFE, 0x00, 0x04},
        {"r y 7\r", "Y: 07", 0x1000, 0xFF, 0x00, 0x00, 0x07, 0x04},
        {"r p c3\r", "P: C3", 0x1000, 0xFF, 0x00, 0x00, 0x00, 0xC3},
        {"r sp 1c0\r", "SP: 00C0", 0x1000, 0xC0, 0x00, 0x00, 0x00, 0x04},
        {"r pc 2345\r", "PC: 2345", 0x2345, 0xFF, 0x00, 0x00, 0x00, 0x04},
        // Without a value the last r value is used: the PC at entry at first.
        {"r a\r", "A: 00", 0x1000, 0xFF, 0x00, 0x00, 0x00, 0x04},
        {"r\r", REGISTER_LINE, 0x1000, 0xFF, 0x00, 0x00, 0x00, 0x04},
        {"r q 12\r", REGISTER_LINE, 0x1000, 0xFF, 0x00, 0x00, 0x00, 0x04},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.keys);
        // All cases share one test, so the registers and the last r value must be set back by hand
        // before each.
        SetUp();
        run(c.keys);
        EXPECT_EQ(screen_row(6), c.shown);
        EXPECT_EQ(cpu.pc, c.pc);
        EXPECT_EQ(cpu.sp, c.sp);
        EXPECT_EQ(cpu.a, c.a);
        EXPECT_EQ(cpu.x, c.x);
        EXPECT_EQ(cpu.y, c.y);
        EXPECT_EQ(cpu.p, c.p);
    }
}

TEST_F(Monitor, RegisterValueCarriesOverToTheNextR) {
    // The carried value starts as the PC at entry; A takes its low byte, 34. The 56 typed for X
    // then carries over to Y.
    cpu.pc = 0x1234;
    atom_memory[0x1234] = 0xEA;
    run("r a\rr x 56\rr y\r");
    EXPECT_EQ(screen_rows(6, 10), (Rows{"A: 34", "-r x 56", "X: 56", "-r y", "Y: 56"}));
}

TEST_F(Monitor, UnassembleShowsOperandsTargetsAndBbrBytes) {
    // The first eight instructions fill 2000 to 200F exactly, so the second listing starts at 2010
    // with the JMP.
    const uint8_t code[] = {0xD0, 0xFE, 0x80, 0x80, 0x0F, 0x12, 0x05, 0xA9, 0x41,
                            0x8D, 0x00, 0x80, 0xEA, 0x10, 0x7F, 0x02, 0x4C, 0x00, 0x20};
    for (size_t i = 0; i < sizeof code; i++) atom_memory[0x2000 + i] = code[i];
    run("u 2000\r\r");
    // A branch target is the address after the instruction plus the signed offset: 2002 - 2 =
    // 2000, 2004 - 80 = 1F84, and 200F + 7F = 208E. BBR0's two operand bytes are shown as one
    // word, low byte first.
    EXPECT_EQ(screen_rows(6, 16), (Rows{
                                      "2000: D0   FE  -> BNE #FE -> #2000",
                                      "2002: 80   80  -> BRA #80 -> #1F84",
                                      "2004: 0F 1205  -> BBR0 #0512",
                                      "2007: A9   41  -> LDA @#41",
                                      "2009: 8D 0080  -> STA #8000",
                                      "200C: EA       -> NOP",
                                      "200D: 10   7F  -> BPL #7F -> #208E",
                                      "200F: 02       -> ???",
                                      "",
                                      "-",
                                      "2010: 4C 0020  -> JMP #2000",
                                  }));
}

TEST_F(Monitor, EditCellsWithDigitsBackspaceSpaceAndEnter) {
    atom_memory[0x3004] = 0xAA;
    type_text("e 3003\r");
    type_text("1\b23 ");        // 3003 := 23
    type_text(" ");             // 3004 stays
    press_key(SCAN_F7);         // a function key types nothing
    type_text("gz");            // nor do letters beyond F
    type_text("5\r");           // 3005 := 05, and the edit ends
    run("");
    EXPECT_EQ(screen_row(5), "-e 3003");
    // A cell is seven columns wide and its column follows from the address modulo 8, so 3003
    // starts behind 3 x 7 = 21 blanks. Only accepted digits are echoed after the dot.
    EXPECT_EQ(screen_row(6), "3003:" + std::string(21, ' ') + "  00.23  AA.    00.5");
    EXPECT_EQ(screen_rows(7, 8), (Rows{"", "-c"}));
    EXPECT_EQ(atom_memory[0x3003], 0x23);
    EXPECT_EQ(atom_memory[0x3004], 0xAA);
    EXPECT_EQ(atom_memory[0x3005], 0x05);
}

TEST_F(Monitor, EditStartsANewLineEveryEightCellsAndContinues) {
    type_text("e 3006\r12 34 56\r");
    type_text("e\r\r");   // continues at 3009
    run("");
    // 3006 is the seventh cell of its row: 6 x 7 = 42 blanks. 3008 is a multiple of 8 and starts
    // the next row.
    EXPECT_EQ(screen_row(6), "3006:" + std::string(42, ' ') + "  00.12  00.34");
    EXPECT_EQ(screen_row(7), "3008:  00.56");
    EXPECT_EQ(screen_rows(8, 11), (Rows{"", "-e", "3009:" + std::string(7, ' ') + "  00.", ""}));
    EXPECT_EQ(atom_memory[0x3006], 0x12);
    EXPECT_EQ(atom_memory[0x3007], 0x34);
    EXPECT_EQ(atom_memory[0x3008], 0x56);
}

TEST_F(Monitor, FlagsHaltPauseAndEprom) {
    // Addresses are hex, but the pause after @ is decimal. With a value h and p set, without one
    // they show the current setting.
    run("h 2F00\rh\rs\rx\rb\r@ 250\rp 9\rp\r");
    EXPECT_EQ(run_control.halt_address, 0x2F00);
    // Commands without output leave the prompt on its row for the next one.
    EXPECT_TRUE(run_control.step_mode);
    EXPECT_TRUE(run_control.xray_mode);
    EXPECT_TRUE(run_control.break_detect);
    EXPECT_EQ(screen_row(1).substr(0, 71), std::string(59, ' ') + "Step mode ON");
    EXPECT_EQ(screen_row(2), std::string(59, ' ') + "Xray mode ON");
    EXPECT_EQ(screen_row(3), std::string(59, ' ') + "BreakDetect ON");
    EXPECT_EQ(run_control.pause_ms, 250);
    EXPECT_EQ(selected_bank, 1);
    EXPECT_EQ(screen_rows(5, 13), (Rows{"-h 2F00", "-hHalt at : 2F00", "-@ 250",
                                        ">> Pause = 250 milliseconds", "", "-p 9",
                                        "-p Eprom selected : 1", "", "-c"}));
}

// The maintenance lines come first and unchanged; the debugger's lines
// follow, so the screen has scrolled by five rows.
TEST_F(Monitor, HelpText) {
    run("?\r");
    // Rows 1 to 3 also carry the status lines at column 60.
    EXPECT_EQ(screen_row(1).substr(0, 59), "6502 Emulator in Maintenance mode" + std::string(26, ' '));
    EXPECT_EQ(screen_row(2).substr(0, 59), "  r [PC|SP|A|X|Y|P] <val>  load register" + std::string(19, ' '));
    EXPECT_EQ(screen_row(7), "  l <file> [<addr>] [i|b]  load file into memory");
    EXPECT_EQ(screen_row(17), "  f <[addr]>               fast (?) run  (at addr)");
    EXPECT_EQ(screen_row(18), "");
    EXPECT_EQ(screen_row(19).substr(0, 30), "  k [<addr> [<cond>] [#<n>]] b");
    EXPECT_EQ(screen_rows(24, 25), (Rows{"", "-c"}));
}

TEST_F(Monitor, CommandsThatResumeTheRun) {
    struct Case {
        const char* keys;
        uint16_t pc;
        bool step, cont, debug, stop;
    };
    // Expected state after each command: t alone turns step mode on, g alone clears
    // continue_after_brk, f alone turns the debug checks off, and q alone asks for a stop.
    const Case cases[] = {
        {"t\r", 0x1000, true, true, true, false},
        {"c\r", 0x1000, false, true, true, false},
        {"g\r", 0x1000, false, false, true, false},
        {"g 2000\r", 0x2000, false, false, true, false},
        {"f 3000\r", 0x3000, false, true, false, false},
        {"q\r", 0x1000, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        run_control.debug_enabled = true;
        // Starts as the opposite of what c and g must leave behind, so that their change shows. In
        // the same way step mode starts on for q, which has to clear it.
        run_control.continue_after_brk = c.keys[0] != 'c';
        run_control.step_mode = c.keys[0] == 'q';
        // A leftover scan code, which the monitor must clear before the run goes on.
        last_scan_code = 0x40;
        // Not through run(), whose extra c would stay in the queue once the command has left the
        // monitor.
        type_text(c.keys);
        maintenance_monitor();
        EXPECT_EQ(cpu.pc, c.pc);
        EXPECT_EQ(run_control.step_mode, c.step);
        EXPECT_EQ(run_control.continue_after_brk, c.cont);
        EXPECT_EQ(run_control.debug_enabled, c.debug);
        EXPECT_EQ(run_control.stop_requested, c.stop);
        EXPECT_TRUE(keyboard_handler_installed());
        EXPECT_EQ(last_scan_code, 0);
        // The monitor leaves the keyboard handler installed, so it is taken out before the next
        // case checks for it.
        restore_keyboard_handler();
    }
}

TEST_F(Monitor, GoClearsTheScreenAndPutsTheCursorOnTheBottomRow) {
    type_text("g\r");
    maintenance_monitor();
    restore_keyboard_handler();
    EXPECT_EQ(screen_row(4), "");
    EXPECT_EQ(screen_row(5), "");
    // The cursor counts from 0 and screen_row from 1, so 24 is the bottom row, 25.
    EXPECT_EQ(bios_cursor_row(), 24);
    EXPECT_EQ(bios_cursor_column(), 0);
}

TEST_F(Monitor, AddressesWrapAtFFFF) {
    atom_memory[0xFFFF] = 0x4C;   // JMP #0201 reads its operand from 0000
    atom_memory[0x0000] = 0x01;
    atom_memory[0x0001] = 0x02;
    run("u ffff\rd fff8\r");
    EXPECT_EQ(screen_row(6), "FFFF: 4C 0102  -> JMP #0201");
    // The JMP took FFFF, 0000 and 0001, so the listing goes on at 0002.
    EXPECT_EQ(screen_row(7), "0002: 00       -> BRK");
    // The wrap falls in the middle of a row: eight bytes up to FFFF, then eight from 0000. The
    // next row's address wraps too, FFF8 + 10 = 0008.
    EXPECT_EQ(screen_row(16),
              "FFF8: 00 00 00 00 00 00 00 4C - 01 02 00 00 00 00 00 00 |.......L........|");
    EXPECT_EQ(screen_row(17).substr(0, 12), "0008: 00 00 ");
}

}  // namespace
