// The atom model's I/O page as the processor sees it: the 8255's port C
// (field sync, speaker, colour set) and control register, and the 6522 at
// B800 with its IRQ line and the printer on port A.
#include <cstdio>

#include "emulator/machine/field_sync.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/speaker.h"
#include "emulator/machine/via6522.h"
#include "machine_fixture.h"

namespace {

struct AtomIoTest : MachineTest {
    void SetUp() override {
        MachineTest::SetUp();
        machine_model = MACHINE_ATOM;
        memory_map_update();
        cpu_cycles = 0;
        reset_machine();
        device_deadline = UINT64_MAX;   // no turn asked for yet
    }
    void TearDown() override {
        machine_model = MACHINE_CLASSIC;
        memory_map_update();
        MachineTest::TearDown();
    }
    // The devices time an access by its own cycle (cpu_access_cycle: the
    // last of the instruction's); `cycle` is that one.
    void at(uint64_t cycle) {
        cpu_cycles = 0;
        cpu_cycles = cycle - cpu_access_cycle();
    }
    uint8_t read_at(uint64_t cycle, uint16_t address) {
        at(cycle);
        return read_byte(address);
    }
    void write_at(uint64_t cycle, uint16_t address, uint8_t value) {
        at(cycle);
        write_byte(address, value);
    }
};

TEST_F(AtomIoTest, PortCBitSevenIsTheFieldSync) {
    // (Bits 5-4 are the cassette interface's: tape_signal_test.cpp.)
    set_port_byte(0xB002, 0x7F);
    uint64_t fall = field_sync_next_fall(0);
    auto read_c = [this](uint64_t cycle) { return read_at(cycle, 0xB002) & 0xCF; };
    EXPECT_EQ(read_c(fall - 1), 0xCF);
    EXPECT_EQ(read_c(fall - 1), 0xCF);   // reads change nothing
    EXPECT_EQ(read_c(fall), 0x4F);
    EXPECT_EQ(read_c(fall + 2037), 0x4F);
    EXPECT_EQ(read_c(fall + 2039), 0xCF);
}

// Port C bit 2 drives the speaker through B002 and through B003's bit
// set/reset; bit 3 is the colour set; a mode word clears the outputs.
TEST_F(AtomIoTest, PortCOutputsThroughBothRegisters) {
    speaker_record_start(0, 44100);
    write_at(100, 0xB002, 0x04);
    EXPECT_TRUE(speaker.level);
    EXPECT_EQ(speaker.last_edge, 100u);
    write_at(200, 0xB003, 0x04);   // bit 2 reset
    EXPECT_FALSE(speaker.level);
    write_at(300, 0xB003, 0x05);   // bit 2 set
    EXPECT_TRUE(speaker.level);
    EXPECT_EQ(speaker.last_edge, 300u);
    write_at(310, 0xB003, 0x07);   // bit 3 set: CSS
    EXPECT_TRUE(vdg_css);
    EXPECT_EQ(atom_memory[0xB002] & 0x0F, 0x0C);
    write_at(320, 0xB003, 0x0F);   // bit 7 of port C: an input, nothing changes
    EXPECT_EQ(atom_memory[0xB002] & 0x0F, 0x0C);
    write_at(330, 0xB000, 0x30);
    write_at(400, 0xB003, 0x8A);   // the Atom's mode word
    EXPECT_FALSE(speaker.level);
    EXPECT_FALSE(vdg_css);
    EXPECT_EQ(atom_memory[0xB002] & 0x0F, 0x00);
    EXPECT_EQ(vdg_mode, 0);
    // Four edges, all at their cycles: the recording hears them.
    EXPECT_EQ(speaker_record_take(1000).size(), 44u);
}

TEST_F(AtomIoTest, ViaAtB800WithItsIrqLine) {
    write_at(10, 0xB80E, 0xC0);            // enable T1
    write_at(20, 0xB804, 100);
    write_at(21, 0xB805, 0);               // times out in cycle 123
    EXPECT_EQ(device_deadline, 123u);
    EXPECT_EQ(irq_lines & IRQ_VIA, 0);
    cpu_cycles = 123;   // the devices' turn comes at an instruction's start
    machine_catch_up();
    EXPECT_EQ(irq_lines & IRQ_VIA, IRQ_VIA);
    EXPECT_EQ(read_at(130, 0xB80D), 0xC0);
    read_at(131, 0xB804);                  // clears the flag: the line goes
    EXPECT_EQ(irq_lines & IRQ_VIA, 0);
    // Beyond B80F the page is memory, as in the classic model.
    write_at(140, 0xB810, 0x5A);
    EXPECT_EQ(read_at(141, 0xB810), 0x5A);
}

// The kernel's printer routine: DDRA 7F, the busy line PA7 (never busy),
// the byte to B801, CA2 low and high through PCR.  The printer gets the
// seven data lines at the strobe.
TEST_F(AtomIoTest, KernelPrintsThroughPortA) {
    char* text = nullptr;
    size_t size = 0;
    settings.printer_stream = open_memstream(&text, &size);
    settings.printer_enabled = 1;
    write_at(10, 0xB803, 0x7F);
    write_at(11, 0xB80C, 0x0E);
    EXPECT_EQ(read_at(12, 0xB801) & 0x80, 0);   // ready
    write_at(13, 0xB801, 'A');
    write_at(14, 0xB80C, 0x0C);
    write_at(15, 0xB80C, 0x0E);
    write_at(16, 0xB801, 0x80 | 'B');            // bit 7 is not on the connector
    write_at(17, 0xB80C, 0x0C);
    write_at(18, 0xB80C, 0x0E);
    write_at(19, 0xB801, 'C');                   // no strobe: not printed
    fclose(settings.printer_stream);
    settings.printer_stream = nullptr;
    EXPECT_EQ(std::string(text, size), "AB");
    free(text);
}

}  // namespace
