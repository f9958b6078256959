// The genuine Atom ROMs booting on each processor build in the real machine:
// after reset the kernel clears the screen and prints its banner and the
// BASIC prompt into video memory, which exercises most of the instruction
// set the way the Atom's own software uses it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

namespace {

bool load_rom(const char* name, uint16_t address)
{
    std::string path = std::string(ROMS_DIR) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    size_t length = std::fread(atom_memory + address, 1, 0x1000, file);
    std::fclose(file);
    return length == 0x1000;
}

// The Atom's screen codes: 40-5F show as 00-1F, 20-3F as themselves.
std::string screen_line(int row)
{
    std::string text;
    for (int column = 0; column < 32; column++) {
        uint8_t code = atom_memory[0x8000 + row * 32 + column] & 0x7F;
        text += char(code < 0x20 ? code + 0x40 : code);
    }
    return text;
}

TEST(AtomBoot, KernelPrintsItsBannerAndThePrompt)
{
    pc_reset_host();
    settings_reset();
    reset_machine();
    run_control_reset();
    // The ROM images are the user's own data; a machine without them skips.
    for (const char* name : {"akernel.rom", "abasic.rom", "afloat.rom"})
        if (!std::filesystem::exists(std::string(ROMS_DIR) + "/" + name)) GTEST_SKIP() << "no " << name << " in " ROMS_DIR;
    ASSERT_TRUE(load_rom("akernel.rom", 0xF000));
    ASSERT_TRUE(load_rom("abasic.rom", 0xC000));
    ASSERT_TRUE(load_rom("afloat.rom", 0xD000));

    reset_cpu();
    for (long i = 0; i < 2000000; i++) {
        uint8_t op = read_byte(cpu.pc++);
        run_control.current_opcode = op;
        execute_instruction(op);
    }
    EXPECT_EQ(screen_line(0), "ACORN ATOM                      ");
    EXPECT_EQ(screen_line(2).substr(0, 1), ">");
    EXPECT_FALSE(run_control.step_mode);   // no invalid opcode met
}

}  // namespace
