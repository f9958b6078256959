// The trace line on the real console: it lands at the cursor on the PC's
// text screen and leaves the cursor at the start of the next row.
#include <gtest/gtest.h>

#include <string>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

namespace {

std::string screen_row(int row, int columns)
{
    std::string text;
    for (int column = 0; column < columns; column++)
        text += char(pc_video.ram[(row * 80 + column) * 2]);
    return text;
}

TEST(TraceScreen, LineAtTheCursorThenTheNextRow)
{
    pc_reset_host();
    settings_reset();
    memory_reset();
    keyboard_reset();
    console_goto(1, 3);
    write_byte(0x1000, 0xA9);
    write_byte(0x1001, 0x41);
    cpu = CpuState{0x1000, 0xFF, 0, 0, 0, 0x04};
    write_trace_line();
    const std::string line = "PC:1000 Op:A9  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: LDA @#41";
    EXPECT_EQ(screen_row(2, int(line.size()) + 1), line + " ");
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 4);
}

}  // namespace
