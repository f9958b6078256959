// The trace line: the processor state and the next instruction in the
// Atom's notation, before each traced instruction and when the monitor
// starts.  It goes to the debug file when one is open, else to the screen.
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/symbols.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/state/settings.h"

#include <cstdio>
#include <cstring>

#if VANDOR_BUILD != 8
constexpr uint16_t SCAN_F4 = 0x3E;

static void wait_while_f4(bool held)
{
    while ((last_scan_code.load() == SCAN_F4) == held)
        host_poll_keyboard();
}

// F4 freezes tracing and the emulated program: a press and release stops,
// the next press and release goes on.  Only the emulator's own keyboard
// handler updates last_scan_code; while the host's handler is in place (the
// monitor showing its line) a held F4 could never be seen to change, so
// there is no pause then.
static void pause_on_f4()
{
    if (last_scan_code.load() != SCAN_F4 || !keyboard_handler_installed())
        return;
    wait_while_f4(true);
    wait_while_f4(false);
    wait_while_f4(true);
}
#endif

void write_trace_line()
{
    uint16_t pc = cpu.pc;
    uint8_t op = read_byte(pc);
    const OpcodeInfo& row = opcode_table[op];

    static const char flag_letters[] = "svxbdizc";
    char flags[9];
    for (int bit = 7; bit >= 0; bit--) {
        char letter = flag_letters[7 - bit];
        if (bit == 5)
            letter = '.';
        else if (cpu.p & 1 << bit)
            letter = char(letter - 'a' + 'A');
        flags[7 - bit] = letter;
    }
    flags[8] = '\0';

    unsigned value = 0;
    if (row.operand_bytes >= 1)
        value = read_byte(uint16_t(pc + 1));
    if (row.operand_bytes == 2)
        value += 256 * read_byte(uint16_t(pc + 2));

    char line[128];
    int length = std::snprintf(line, sizeof line, "\rPC:%04X Op:%02X%c A:%02X X:%02X Y:%02X SP:%02X P:%02X %s Next: ",
                               pc, op, row.opcode == op ? ' ' : '*', cpu.a, cpu.x, cpu.y, cpu.sp, cpu.p, flags);
    if (symbols_count() > 0) {
        // With symbols, operands as labels and the label of the PC after them.
        symbols_format_instruction(row, value, pc, line + length, sizeof line - length);
        if (const char* name = symbol_at(pc)) {
            length = int(std::strlen(line));
            std::snprintf(line + length, sizeof line - length, "  (%s)", name);
        }
    } else {
        length += std::snprintf(line + length, sizeof line - length, row.format, value);
        if (row.relative) {
            uint16_t target = value < 0x80 ? uint16_t(pc + 2 + value) : uint16_t(pc + 2 - (0x100 - value));
            std::snprintf(line + length, sizeof line - length, " -> #%04X", target);
        }
    }

    // In the file, a text line of this system: no leading carriage return
    // (the screen needs it), a line feed at the end.
    if (settings.debug_file) {
        std::fputs(line + 1, settings.debug_file);
        std::fputc('\n', settings.debug_file);
    } else
        console_printf("%s\r\n", line);

#if VANDOR_BUILD != 8
    pause_on_f4();
#endif
}
