// The one-line text input of every dialog, and the file picker called with
// the dialog's screen kept.  vandor8 has the plainer input of its DOS
// console and no picker.
#include "emulator/frontend/menus.h"
#include "emulator/pc/console.h"
#include "emulator/pc/pc.h"
#include "picker/picker.h"

namespace {
constexpr int KEY_ENTER = 0x0D, KEY_ESC = 0x1B, KEY_BACKSPACE = 0x08;
constexpr int SCAN_LEFT = 0x4B;

void take_back(int& count) {
    console_puts("\b \b");
    count--;
}
}  // namespace

#if VANDOR_BUILD == 8
// No cancel key: Esc is a character like any other, and an empty input is
// the way back.
int input_line(char* buffer, int& limit) {
    int count = 0;
    for (;;) {
        int key = console_getch();
        if (key == KEY_ENTER) break;
        if (key == 0) {
            if (console_getch() == SCAN_LEFT && count > 0) take_back(count);
        } else if (key == KEY_BACKSPACE) {
            if (count > 0) take_back(count);
        } else if (count < limit - 1) {
            buffer[count++] = static_cast<char>(key);
            console_putc(static_cast<char>(key));
        }
    }
    buffer[count] = '\0';
    limit = count;
    return KEY_ENTER;
}
#else
int input_line(char* buffer, int& limit) {
    int count = 0;
    int key;
    for (;;) {
        key = console_getch();
        if (key == KEY_ENTER) break;
        if (count >= limit - 1) {
            // The key that ends a full line counts as Enter (or Esc); an
            // extended key's scan code must not reach the next prompt.
            if (key == 0) console_getch();
            break;
        }
        if (key == KEY_ESC) break;
        if (key == 0) {
            console_getch();
        } else if (key == KEY_BACKSPACE) {
            if (count > 0) take_back(count);
        } else if (key >= 0x20 && key <= 0x7E) {
            buffer[count++] = static_cast<char>(key);
            console_putc(static_cast<char>(key));
        }
    }
    buffer[count] = '\0';
    limit = count;
    return key;
}

int pick_file_keeping_screen(char* path) {
    static uint8_t screen[PC_TEXT_BYTES];
    console_save_screen(screen);
    int column = console_column();
    int row = console_row();
    int result = pick_file(path, FILE_NAME_BUFFER_CHARS);
    console_restore_screen(screen);
    console_goto(column, row);
    return result;
}
#endif
