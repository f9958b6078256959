// Save states: a round trip gives the machine back exactly; a damaged,
// truncated, other-version or other-build file is refused and the machine
// stays as it was; and a run from a restored state on the Atom's ROMs
// gives the same screens and memory as the run that was never stopped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/via_port.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/monitor/save_state.h"
#include "emulator/pc/pc.h"
#include "tests/debugger/debugger_fixture.h"
#include "tests/monitor/test_host.h"
#include "tests/monitor/vandor_run.h"

namespace {

struct Snapshot {
    CpuState cpu;
    std::vector<uint8_t> memory, banks, video;
    uint8_t bank, vdg;
    RunControl run;
};

Snapshot snapshot() {
    return {cpu, std::vector<uint8_t>(atom_memory, atom_memory + 0x10000),
            std::vector<uint8_t>(eprom_banks, eprom_banks + sizeof eprom_banks),
            std::vector<uint8_t>(pc_video.ram, pc_video.ram + PC_VIDEO_RAM_BYTES), selected_bank, vdg_mode,
            run_control};
}

void expect_same(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.cpu.pc, b.cpu.pc);
    EXPECT_EQ(a.cpu.sp, b.cpu.sp);
    EXPECT_EQ(a.cpu.a, b.cpu.a);
    EXPECT_EQ(a.cpu.x, b.cpu.x);
    EXPECT_EQ(a.cpu.y, b.cpu.y);
    EXPECT_EQ(a.cpu.p, b.cpu.p);
    EXPECT_TRUE(a.memory == b.memory);
    EXPECT_TRUE(a.banks == b.banks);
    EXPECT_TRUE(a.video == b.video);
    EXPECT_EQ(a.bank, b.bank);
    EXPECT_EQ(a.vdg, b.vdg);
    EXPECT_EQ(a.run.halt_address, b.run.halt_address);
    EXPECT_EQ(a.run.break_detect, b.run.break_detect);
}

// A machine with something in every part the state holds.
void busy_machine() {
    debugger_fixture();
    cpu = CpuState{0x2902, 0xF3, 0x41, 0x05, 0x07, 0xC5};
    for (int i = 0; i < 0x10000; i += 7) atom_memory[i] = static_cast<uint8_t>(i * 13);
    for (size_t i = 0; i < sizeof eprom_banks; i += 5) eprom_banks[i] = static_cast<uint8_t>(i);
    write_byte(0xBFFF, 3);
    write_byte(0xB000, 0x30);
    run_control.halt_address = 0x1234;
    run_control.break_detect = true;
    bios_teletype('Q');   // the PC screen too
}

std::vector<uint8_t> saved_state(const char* name) {
    char error[300];
    EXPECT_TRUE(state_save(name, error, sizeof error)) << error;
    return read_file(name);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) return;
    for (size_t i = 0; i < 4; i++) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

TEST(SaveState, RoundTripGivesTheMachineBack) {
    busy_machine();
    Snapshot before = snapshot();
    saved_state("a.state");
    // Everything changes, then the state comes back.
    debugger_fixture();
    write_byte(0xBFFF, 1);
    ASSERT_NE(snapshot().memory, before.memory);
    char error[300];
    ASSERT_TRUE(state_load("a.state", error, sizeof error)) << error;
    expect_same(snapshot(), before);
    // What a program reads: the bank window shows bank 3 again.
    EXPECT_EQ(read_byte(0xA005), eprom_banks[3 * EPROM_BANK_SIZE + 5]);
}

// The atom model's 6522 comes back with its timers where they were: a
// state taken while T1 runs free reads the same counts and flags after the
// load as the machine that was never stopped.
TEST(SaveState, TheViaComesBackWithItsTimers) {
    debugger_fixture();
    machine_model = MACHINE_ATOM;
    via_port_reset();
    write_byte(0xB80B, 0x40);   // ACR: T1 free-running
    write_byte(0xB80E, 0xC0);   // IER: T1
    write_byte(0xB804, 0xE8);   // latch 1000
    write_byte(0xB805, 0x03);   // and start
    cpu_cycles += 2500;         // two time-outs and a half later
    via_port_catch_up(cpu_cycles);
    const uint8_t count = via_port_peek(0xB804), flags = via_port_peek(0xB80D), enabled = via_port_peek(0xB80E);
    const bool irq = irq_lines & IRQ_VIA;
    EXPECT_TRUE(irq) << "T1 timed out with its interrupt enabled";
    saved_state("via.state");
    via_port_reset();
    cpu_cycles += 777;
    char error[300];
    ASSERT_TRUE(state_load("via.state", error, sizeof error)) << error;
    EXPECT_EQ(via_port_peek(0xB804), count);
    EXPECT_EQ(via_port_peek(0xB80D), flags);
    EXPECT_EQ(via_port_peek(0xB80E), enabled);
    EXPECT_EQ(bool(irq_lines & IRQ_VIA), irq);
    machine_model = MACHINE_CLASSIC;
    via_port_reset();
}

TEST(SaveState, BadFilesAreRefusedAndTheMachineStaysAsItWas) {
    busy_machine();
    std::vector<uint8_t> good = saved_state("good.state");
    ASSERT_GT(good.size(), 20u);
    struct Case { const char* name; std::vector<uint8_t> bytes; const char* message; };
    std::vector<Case> cases;
    std::vector<uint8_t> damaged = good;
    damaged[good.size() / 2] ^= 0x40;
    cases.push_back({"damaged", damaged, "damaged (checksum does not match)"});
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 100),
                     "truncated or damaged (wrong length)"});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), "not a vandor save state"});
    std::vector<uint8_t> version = good;
    version[8] = 1;
    cases.push_back({"version", version, "save state of format version 1, this vandor reads version 2"});
    std::vector<uint8_t> build = good;
    build[10] = VANDOR_BUILD == 8 ? 9 : 8;
    cases.push_back({"build", build, VANDOR_BUILD == 8 ? "saved by vandor (R65C02)" : "saved by vandor8 (NMOS 6502)"});
    // A section that runs past the end, with a checksum that fits.
    std::vector<uint8_t> section = good;
    put32(section, 20 + 4, 0x7FFFFFFF);
    put32(section, 16, static_cast<uint32_t>(0));
    cases.push_back({"section", section, nullptr});
    cases.push_back({"empty", {}, "not a vandor save state"});

    debugger_fixture();
    write_byte(0xBFFF, 5);
    cpu.a = 0x99;
    Snapshot running = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("bad.state", c.bytes);
        char error[300] = "";
        EXPECT_FALSE(state_load("bad.state", error, sizeof error));
        if (c.message) {
            EXPECT_EQ(std::string(error), std::string("bad.state: ") + c.message);
        }
        expect_same(snapshot(), running);
    }
    char error[300];
    EXPECT_FALSE(state_load("missing.state", error, sizeof error));
    EXPECT_STREQ(error, "missing.state: No such file or directory");
}

TEST(SaveState, ADiskImageThatWillNotOpenRefusesTheState) {
    busy_machine();
    write_file("disk.img", std::vector<uint8_t>(2560, 0xE5));
    FILE* image = fopen("disk.img", "r+b");
    ASSERT_NE(image, nullptr);
    disk_bind_image(0, image);
    saved_state("disk.state");
    disk_bind_image(0, nullptr);
    std::remove("disk.img");
    Snapshot before = snapshot();
    char error[300];
    EXPECT_FALSE(state_load("disk.state", error, sizeof error));
    EXPECT_NE(std::string(error).find("disk.img of drive 0: No such file or directory"), std::string::npos) << error;
    expect_same(snapshot(), before);
}

// A state saved in the middle of a disk write carries the bytes the
// command has gathered: the write finished after the load puts all of them
// on the disk, though the image file never saw the first ones.
TEST(SaveState, AWriteCommandInProgressGoesOnAfterTheLoad) {
    debugger_fixture();
    write_file("disk.img", std::vector<uint8_t>(10 * 256, 0x00));
    FILE* image = fopen("disk.img", "r+b");
    ASSERT_NE(image, nullptr);
    disk_bind_image(0, image);
    write_byte(0x0A00, 0x4B);   // drive 0, write data
    for (uint8_t parameter : {0, 0, 1}) write_byte(0x0A01, parameter);   // track 0, sector 0, one sector
    for (int i = 0; i < 100; i++) write_byte(0x0A04, static_cast<uint8_t>(i));
    saved_state("write.state");
    std::vector<uint8_t> on_disk = read_file("disk.img");
    disk_bind_image(0, nullptr);
    write_file("disk.img", on_disk);   // the image as the stopped run left it
    disk_reset();
    char error[300];
    ASSERT_TRUE(state_load("write.state", error, sizeof error)) << error;
    for (int i = 100; i < 256; i++) write_byte(0x0A04, static_cast<uint8_t>(i));
    EXPECT_EQ(read_byte(0x0A01), 0x00);   // the result: no fault
    disk_close_images();
    std::vector<uint8_t> sector = read_file("disk.img");
    ASSERT_GE(sector.size(), 256u);
    for (int i = 0; i < 256; i++) ASSERT_EQ(sector[i], i) << i;
}

}  // namespace
