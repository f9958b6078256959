// File I/O menu choice 5: an .atm program file put where its header says,
// with BASIC's pointers set for a BASIC program, and started on request.
// The start takes effect when the menu closes and the Atom runs on.
#include <cstdio>

#include "emulator/frontend/atm_file.h"
#include "emulator/frontend/menus.h"
#include "emulator/loaders/loaders.h"
#include "emulator/pc/console.h"

namespace {
constexpr int KEY_ESC = 0x1B;
const char* const INDENT = "                 ";
}

void atm_load_dialog() {
    console_clear();
    draw_title_box(17, "   Atom ATM bestand van DOS Disk Lezen    ", "");
    console_printf("\r\n\n%sBestandsnaam : ", INDENT);
    int length = FILE_NAME_BUFFER_CHARS;
    if (input_line(file_name_buffer, length) == KEY_ESC) return;
#if VANDOR_BUILD == 8
    if (length == 0) return;
#else
    if (file_name_buffer[0] == '\0' || name_has_wildcard(file_name_buffer)) {
        console_printf("\r%sBestandsnaam : ", INDENT);
        if (pick_file_keeping_screen(file_name_buffer) == 2) return;
        console_printf("%s", file_name_buffer);
    }
#endif
    static AtmHeader header;
    static uint8_t body[0x10000];
    if (!atm_read(file_name_buffer, header, body)) {
        console_printf("\r\n\n\a%s!!! %s !!!", INDENT, load_error);
        wait_for_key();
        return;
    }
    console_printf("\r\n\n%sNaam : %s\r\n%sLaad : %04X   Start : %04X   Lengte : %04X", INDENT, header.name, INDENT,
                   header.load, header.exec, header.length);
    console_printf("\r\n\n%sStarten (J/N) ? ", INDENT);
    int key;
    do {
        key = read_menu_key();
        if (key == KEY_ESC) return;
    } while (key != 'j' && key != 'J' && key != 'n' && key != 'N');
    console_putc(static_cast<char>(key));
    atm_place(header, body, key == 'j' || key == 'J');
}
