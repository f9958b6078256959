// In-memory console with DOS conio's cursor rules ("\n" down without return,
// wrap at the right edge, scroll at the bottom).
#include "tests/picker/screen_console.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"

// Holds the one console state that the picker draws on and the tests inspect. screen_console_reset
// replaces it before a run; the console functions then change the screen, cursor and counters, and
// bios_wait_key stores a screen copy before it hands out the next key. Output through console_puts
// and console_printf ends in console_putc, which applies the cursor rules.
ScreenConsole screen_console;

void screen_console_reset(const std::vector<uint16_t>& keys) {
  screen_console = ScreenConsole{Screen(25, std::string(80, ' ')), 1, 1, keys, 0, {}, 0, 0};
}

void console_clear() {
  screen_console.screen.assign(25, std::string(80, ' '));
  screen_console.column = screen_console.row = 1;
  screen_console.clears++;
}

void console_goto(int column, int row) {
  if (column < 1 || column > 80 || row < 1 || row > 25) return;
  screen_console.column = column;
  screen_console.row = row;
}

static void next_row() {
  if (screen_console.row < 25) {
    screen_console.row++;
    return;
  }
  screen_console.screen.erase(screen_console.screen.begin());
  screen_console.screen.push_back(std::string(80, ' '));
}

void console_putc(char character) {
  ScreenConsole& s = screen_console;
  switch (character) {
    case '\r': s.column = 1; return;
    case '\n': next_row(); return;
    case '\a': s.bells++; return;
    case '\b': if (s.column > 1) s.column--; return;
    default: break;
  }
  s.screen[s.row - 1][s.column - 1] = character;
  // A character in column 80 moves the cursor on at once; in row 25 that already scrolls the
  // screen.
  if (++s.column > 80) {
    s.column = 1;
    next_row();
  }
}

void console_puts(const char* text) {
  while (*text) console_putc(*text++);
}

void console_printf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the full length even when it cuts the text, so a cut line is noticed here.
  EXPECT_LT(length, static_cast<int>(sizeof text)) << "test console line too long";
  console_puts(text);
}

uint16_t bios_wait_key() {
  ScreenConsole& s = screen_console;
  s.shown.push_back(s.screen);
  if (s.next_key == s.keys.size()) {
    ADD_FAILURE() << "the picker waited for a key after the last one";
    // Returning Esc lets the picker finish after the failure instead of waiting again and again.
    return 0x011B;
  }
  return s.keys[s.next_key++];
}
