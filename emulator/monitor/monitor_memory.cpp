// The monitor's views of memory: the hex dump (d), the disassembler (u) and
// the cell editor (e).  Every byte comes through read_byte, so dumping the
// I/O page has the side effects a program's reads would have.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "emulator/cpu/opcode_table.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/monitor_session.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/console.h"

void monitor_dump() {
    MonitorSession& m = monitor_session;
    if (m.has_argument) m.dump_address = static_cast<uint16_t>(m.number);
    console_puts("\r\n");
    for (int j = 0; j < 8; j++) {
        uint16_t a = static_cast<uint16_t>(m.dump_address + 16 * j);
        char text[19];
        text[0] = '|';
        console_printf("%04X: ", a);
        for (int i = 0; i < 16; i++) {
            if (i == 8) console_puts("- ");
            uint8_t b = read_byte(static_cast<uint16_t>(a + i));
            console_printf("%02X ", b);
            text[1 + i] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
        }
        text[17] = '|';
        text[18] = '\0';
        console_printf("%s\r\n", text);
    }
    m.dump_address = static_cast<uint16_t>(m.dump_address + 0x80);
    console_puts("\r\n");
}

void monitor_unassemble() {
    MonitorSession& m = monitor_session;
    if (m.has_argument) m.unassemble_address = static_cast<uint16_t>(m.number);
    console_puts("\r\n");
    uint16_t a = m.unassemble_address;
    bool labelled = symbols_count() > 0;
    for (int line = 0; line < 8; line++) {
        if (labelled) {
            if (const char* name = symbol_at(a)) console_printf("%s:\r\n", name);
        }
        uint8_t op = read_byte(a);
        console_printf("%04X: %02X", a, op);
        const OpcodeInfo& info = opcode_table[op];
        unsigned v = 0;
        if (info.operand_bytes == 1) {
            v = read_byte(static_cast<uint16_t>(a + 1));
            console_printf("   %02X", v);
        } else if (info.operand_bytes == 2) {
            v = read_byte(static_cast<uint16_t>(a + 1));
            v += 256u * read_byte(static_cast<uint16_t>(a + 2));
            // The bytes are shown as they stand in memory, so they are read
            // again for the display, as the original listing did.
            unsigned shown = 256u * read_byte(static_cast<uint16_t>(a + 1));
            shown += read_byte(static_cast<uint16_t>(a + 2));
            console_printf(" %04X", shown);
        } else {
            console_puts("     ");
        }
        console_puts("  -> ");
        if (labelled) {
            char text[96];
            symbols_format_instruction(info, v, a, text, sizeof text);
            console_puts(text);
        } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            console_printf(info.format, v);
#pragma GCC diagnostic pop
            if (info.relative == 1) {
                uint16_t target = v < 0x80 ? static_cast<uint16_t>(a + 2 + v)
                                           : static_cast<uint16_t>(a + 2 + v - 0x100);
                console_printf(" -> #%04X", target);
            }
        }
        console_puts("\r\n");
        a = static_cast<uint16_t>(a + 1 + info.operand_bytes);
    }
    m.unassemble_address = a;
    console_puts("\r\n");
}

namespace {

int hex_digit_value(int key) {
    if (key >= '0' && key <= '9') return key - '0';
    if (key >= 'A' && key <= 'F') return key - 'A' + 10;
    return -1;
}

// One cell: digits, Backspace, and Space or Enter to end it.  Returns the
// key that ended the cell.
int edit_cell(uint16_t address) {
    console_printf("  %02X.", read_byte(address));
    int digits[2];
    int typed = 0;
    int key;
    for (;;) {
        key = console_getch();
        if (key == 0) {
            // An extended key's second code is a scan code; F7 to F10 would
            // otherwise read as the digits A to D.
            console_getch();
            continue;
        }
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        if (key == ' ' || key == '\r') break;
        if (key == '\b') {
            if (typed > 0) {
                typed--;
                console_puts("\b \b");
            }
            continue;
        }
        int digit = hex_digit_value(key);
        if (digit >= 0 && typed < 2) {
            console_putc(static_cast<char>(key));
            digits[typed++] = digit;
        }
    }
    if (typed == 0) console_puts("  ");
    else if (typed == 1) console_putc(' ');
    if (typed == 1) memory_load_byte(address, static_cast<uint8_t>(digits[0]));
    if (typed == 2) memory_load_byte(address, static_cast<uint8_t>(digits[0] * 16 + digits[1]));
    return key;
}

}  // namespace

void monitor_edit() {
    MonitorSession& m = monitor_session;
    if (m.has_argument) m.edit_address = static_cast<uint16_t>(m.number);
    console_puts("\r\n");
    if (m.edit_address & 7) {
        console_printf("%04X:", m.edit_address);
        for (int i = 0; i < (m.edit_address & 7); i++) console_puts("       ");
    }
    int key;
    do {
        if ((m.edit_address & 7) == 0) console_printf("\r\n%04X:", m.edit_address);
        key = edit_cell(m.edit_address);
        m.edit_address = static_cast<uint16_t>(m.edit_address + 1);
    } while (key != '\r');
    console_puts("\r\n\r\n");
}
