// Pieces every menu and dialog uses: the code page 437 double-line boxes,
// key reading that swallows extended keys, and the shared name buffer.
#include <cstring>

#include "emulator/frontend/menus.h"
#include "emulator/pc/console.h"

char file_name_buffer[FILE_NAME_BUFFER_CHARS];

void put_repeated(uint8_t character, int count) {
    for (int i = 0; i < count; i++) console_putc(static_cast<char>(character));
}

void draw_box_line(int indent, uint8_t left, int fill, const char* inner, uint8_t right,
                   const char* end) {
    put_repeated(' ', indent);
    console_putc(static_cast<char>(left));
    if (inner)
        console_puts(inner);
    else
        put_repeated(BOX_HORIZONTAL, fill);
    console_putc(static_cast<char>(right));
    console_puts(end);
}

void draw_title_box(int indent, const char* title, const char* bottom_end) {
    int width = static_cast<int>(std::strlen(title));
    draw_box_line(indent, BOX_TOP_LEFT, width, nullptr, BOX_TOP_RIGHT, "\r\n");
    draw_box_line(indent, BOX_VERTICAL, 0, title, BOX_VERTICAL, "\r\n");
    draw_box_line(indent, BOX_BOTTOM_LEFT, width, nullptr, BOX_BOTTOM_RIGHT, bottom_end);
}

int read_menu_key() {
    int key = console_getch();
    if (key == 0) {
        // Left in the queue, an arrow's or F-key's scan code would be read as
        // a character by the next prompt (PgDn is 51, the letter Q).
        console_getch();
        return 0;
    }
    return key;
}

void wait_for_key() { read_menu_key(); }

bool name_has_wildcard(const char* name) {
    return std::strchr(name, '*') != nullptr || std::strchr(name, '?') != nullptr;
}
