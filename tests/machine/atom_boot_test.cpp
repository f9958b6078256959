// The whole machine on the Atom's own ROMs: the kernel boots onto the text
// screen and BASIC answers what is typed on the PC keyboard.
#include <cstdio>
#include <string>

#include "emulator/cpu/cpu.h"
#include "machine_fixture.h"

namespace {

bool load_rom(const char* name, uint16_t address) {
    FILE* file = fopen((std::string(ROMS_DIR) + "/" + name).c_str(), "rb");
    if (!file) return false;
    for (int c; (c = fgetc(file)) != EOF; address++) write_byte(address, uint8_t(c));
    fclose(file);
    return true;
}

void run_instructions(long count) {
    for (long i = 0; i < count; i++) execute_instruction(read_byte(cpu.pc++));
}

void type_key(uint8_t scan_code, bool shifted = false) {
    if (shifted) keyboard_interrupt(0x2A);
    keyboard_interrupt(scan_code);
    run_instructions(30000);
    keyboard_interrupt(uint8_t(scan_code | 0x80));
    if (shifted) keyboard_interrupt(0xAA);
    run_instructions(30000);
}

// Screen codes of a row of the Atom's text screen as ASCII.
std::string screen_row(int row) {
    std::string text;
    for (int column = 0; column < 32; column++) {
        uint8_t code = atom_memory[0x8000 + 32 * row + column] & 0x3F;
        text += char(code < 0x20 ? code + 0x40 : code);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST_F(MachineTest, KernelBootsAndBasicCalculates) {
    if (!load_rom("akernel.rom", 0xF000) || !load_rom("abasic.rom", 0xC000) || !load_rom("afloat.rom", 0xD000))
        GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
    set_screen_mode(0);
    bios_keyboard_flags_417 = 0x04;   // Ctrl held: start at the reset vector
    reset_cpu();
    bios_keyboard_flags_417 = 0;
    run_instructions(400000);
    EXPECT_EQ(screen_row(0), "ACORN ATOM");
    EXPECT_EQ(screen_row(2), ">");
    // The first letter as the PC shows it: the A of the Atom's font in colour 1.
    EXPECT_EQ(cga_pixel(32 + 4, 4 + 1), 1);
    EXPECT_EQ(cga_pixel(32 + 3, 4 + 1), 0);

    for (uint8_t code : {0x19, 0x13, 0x17, 0x31, 0x14, 0x39, 0x03}) type_key(code);   // PRINT 2
    type_key(0x0D, true);   // Shift = is the Atom's +
    type_key(0x03);
    type_key(0x1C);         // Enter
    run_instructions(200000);
    EXPECT_EQ(screen_row(2), ">PRINT 2+2");
    // BASIC's PRINT ends without a new line, so the prompt follows the answer.
    EXPECT_EQ(screen_row(3), "       4>");
}

}  // namespace
