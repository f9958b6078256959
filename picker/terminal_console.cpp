// A PC text screen of 80 x 25 cells (character, attribute) kept in memory
// and shown on the terminal whenever a key is awaited; terminal keys come
// back as the BIOS's (scan code, character) pairs, US layout.
#include "picker/terminal_console.h"

#include <curses.h>
#include <term.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"

static constexpr int SCREEN_COLUMNS = 80;
static constexpr int SCREEN_ROWS = 25;

static struct TerminalConsole {
  uint8_t cells[SCREEN_ROWS][SCREEN_COLUMNS][2];
  int column, row;                     // cursor, 0-based on the whole screen
  int left, top, right, bottom;        // text window, 0-based, inclusive
  uint8_t attribute;
  int pending_scan;                    // console_getch's second half of an extended key
  FILE* tty;
  SCREEN* screen;
  bool open;
} terminal = {{}, 0, 0, 0, 0, SCREEN_COLUMNS - 1, SCREEN_ROWS - 1, 0x07, -1, nullptr, nullptr, false};

static void clear_cells(int top, int bottom) {
  for (int r = top; r <= bottom; r++)
    for (int c = terminal.left; c <= terminal.right; c++) {
      terminal.cells[r][c][0] = ' ';
      terminal.cells[r][c][1] = terminal.attribute;
    }
}

void console_clear() {
  clear_cells(terminal.top, terminal.bottom);
  terminal.column = terminal.left;
  terminal.row = terminal.top;
}

void console_window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > SCREEN_COLUMNS || bottom > SCREEN_ROWS || left > right ||
      top > bottom)
    return;   // DOS ignores a window that does not fit the screen
  terminal.left = left - 1;
  terminal.top = top - 1;
  terminal.right = right - 1;
  terminal.bottom = bottom - 1;
  terminal.column = terminal.left;
  terminal.row = terminal.top;
}

void console_goto(int column, int row) {
  int c = terminal.left + column - 1;
  int r = terminal.top + row - 1;
  if (column < 1 || row < 1 || c > terminal.right || r > terminal.bottom) return;
  terminal.column = c;
  terminal.row = r;
}

int console_column() { return terminal.column - terminal.left + 1; }
int console_row() { return terminal.row - terminal.top + 1; }

static void scroll_window() {
  for (int r = terminal.top; r < terminal.bottom; r++)
    for (int c = terminal.left; c <= terminal.right; c++) {
      terminal.cells[r][c][0] = terminal.cells[r + 1][c][0];
      terminal.cells[r][c][1] = terminal.cells[r + 1][c][1];
    }
  clear_cells(terminal.bottom, terminal.bottom);
}

static void next_row() {
  if (terminal.row < terminal.bottom) terminal.row++;
  else scroll_window();
}

void console_putc(char character) {
  switch (character) {
    case '\r': terminal.column = terminal.left; return;
    case '\n': next_row(); return;
    case '\a': if (terminal.open) beep(); return;
    case '\b': if (terminal.column > terminal.left) terminal.column--; return;
    default: break;
  }
  terminal.cells[terminal.row][terminal.column][0] = static_cast<uint8_t>(character);
  terminal.cells[terminal.row][terminal.column][1] = terminal.attribute;
  if (++terminal.column > terminal.right) {
    terminal.column = terminal.left;
    next_row();
  }
}

void console_puts(const char* text) {
  while (*text) console_putc(*text++);
}

void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    console_puts(text.data());
  }
  va_end(again);
}

void console_set_attribute(uint8_t attribute) { terminal.attribute = attribute; }

void console_save_screen(uint8_t* buffer) {
  std::memcpy(buffer, terminal.cells, sizeof terminal.cells);
}

void console_restore_screen(const uint8_t* buffer) {
  std::memcpy(terminal.cells, buffer, sizeof terminal.cells);
}

// Only printable ASCII reaches the terminal; anything else in a cell (code
// page 437 graphics) is shown as '?'.
static chtype shown_cell(uint8_t character, uint8_t attribute) {
  chtype shown = character >= 0x20 && character < 0x7F ? character
                 : character == 0                      ? ' '
                                                       : '?';
  if ((attribute & 0x70) && !(attribute & 0x07)) shown |= A_REVERSE;
  if (attribute & 0x08) shown |= A_BOLD;
  return shown;
}

static void show_screen() {
  int rows = LINES < SCREEN_ROWS ? LINES : SCREEN_ROWS;
  int shown_columns = COLS < SCREEN_COLUMNS ? COLS : SCREEN_COLUMNS;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < shown_columns; c++) {
      // The bottom right cell of a small terminal would scroll it.
      if (r == LINES - 1 && c == COLS - 1) continue;
      mvaddch(r, c, shown_cell(terminal.cells[r][c][0], terminal.cells[r][c][1]));
    }
  move(terminal.row < rows ? terminal.row : rows - 1,
       terminal.column < shown_columns ? terminal.column : shown_columns - 1);
  refresh();
}

// Scan codes of the printable characters, set 1, US layout.
static uint8_t scan_code_of(int character) {
  static const struct { const char* keys; uint8_t first_scan; } rows[] = {
      {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02}, {"qwertyuiop[]", 0x10},
      {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},
  };
  if (character == ' ') return 0x39;
  for (const auto& row : rows)
    if (const char* at = std::strchr(row.keys, character))
      return static_cast<uint8_t>(row.first_scan + (at - row.keys));
  return 0;
}

static uint16_t extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

// 0 for a terminal key the PC keyboard has no counterpart for.
static uint16_t bios_key_of(int key) {
  switch (key) {
    case 27: return 0x011B;
    case '\r': case '\n': case KEY_ENTER: return 0x1C0D;
    case '\t': return 0x0F09;
    case 8: case 127: case KEY_BACKSPACE: return 0x0E08;
    case KEY_HOME: case KEY_A1: case KEY_FIND: return extended(0x47);
    case KEY_UP: return extended(0x48);
    case KEY_PPAGE: case KEY_A3: return extended(0x49);
    case KEY_LEFT: return extended(0x4B);
    case KEY_B2: return extended(0x4C);
    case KEY_RIGHT: return extended(0x4D);
    case KEY_END: case KEY_C1: case KEY_SELECT: return extended(0x4F);
    case KEY_DOWN: return extended(0x50);
    case KEY_NPAGE: case KEY_C3: return extended(0x51);
    case KEY_IC: return extended(0x52);
    case KEY_DC: return extended(0x53);
    default: break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) return extended(static_cast<uint8_t>(0x3B + key - KEY_F(1)));
  if (key == KEY_F(11)) return extended(0x85);
  if (key == KEY_F(12)) return extended(0x86);
  if (key >= 1 && key <= 26)   // Ctrl with a letter
    return static_cast<uint16_t>(scan_code_of('a' + key - 1) << 8 | key);
  if (key >= 0x20 && key < 0x7F) return static_cast<uint16_t>(scan_code_of(key) << 8 | key);
  if (key >= 0x80 && key <= 0xFF) return static_cast<uint16_t>(key);
  return 0;
}

uint16_t bios_wait_key() {
  if (!terminal.open) return 0x011B;
  show_screen();
  for (;;) {
    errno = 0;
    int key = getch();
    if (key == ERR) {
      if (errno == EINTR) continue;
      return 0x011B;   // the terminal is gone: leave as Esc would
    }
    if (key == KEY_RESIZE) {
      show_screen();
      continue;
    }
    if (uint16_t bios_key = bios_key_of(key)) return bios_key;
  }
}

int console_getch() {
  if (terminal.pending_scan >= 0) {
    int scan = terminal.pending_scan;
    terminal.pending_scan = -1;
    return scan;
  }
  uint16_t key = bios_wait_key();
  int character = key & 0xFF;
  if (character == 0) terminal.pending_scan = key >> 8;
  return character;
}

int console_read_line(char* buffer, int limit) {
  int count = 0;
  for (;;) {
    int character = console_getch();
    if (character == 0) {
      console_getch();   // extended keys do not edit the line
      continue;
    }
    if (character == '\r') break;
    if (character == '\b') {
      if (count > 0) {
        count--;
        console_puts("\b \b");
      }
      continue;
    }
    if (count < limit && character >= 0x20) {
      buffer[count++] = static_cast<char>(character);
      console_putc(static_cast<char>(character));
    }
  }
  buffer[count] = 0;
  return count;
}

// Only the terminal modes matter on the way out; the rest dies with the process.
static void close_on_signal(int signal_number) {
  if (terminal.open) endwin();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

bool terminal_open() {
  if (terminal.open) return true;
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return false;
  SCREEN* screen = newterm(nullptr, tty, tty);
  if (!screen) {
    std::fclose(tty);
    return false;
  }
  terminal.tty = tty;
  terminal.screen = screen;
  terminal.open = true;
  set_term(screen);
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(25);   // a lone Esc is the picker's own key; don't make it wait a second

  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(terminal_close);
    // A signal ignored by whoever started us (nohup, a shell's trap '') stays ignored.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      if (std::signal(signal_number, close_on_signal) == SIG_IGN) std::signal(signal_number, SIG_IGN);
  }
  return true;
}

static int text_length(int row) {
  int length = SCREEN_COLUMNS;
  while (length > 0 && (terminal.cells[row][length - 1][0] == ' ' || terminal.cells[row][length - 1][0] == 0))
    length--;
  return length;
}

// What the screen still holds when the program lets go of the terminal stays
// there as plain lines, as a DOS program's screen stays when it ends: the
// picker's "PATH = %s\n\n" before "No files found" is written but never
// shown on the alternate screen, since no key is awaited.  The rows down to
// the cursor's and to the last one holding text.
static void leave_text(FILE* tty) {
  int end = terminal.row;
  for (int r = end; r < SCREEN_ROWS; r++)
    if (text_length(r) > 0) end = r + 1;
  for (int r = 0; r < end; r++) {
    for (int c = 0; c < text_length(r); c++)
      std::fputc(static_cast<int>(shown_cell(terminal.cells[r][c][0], 0) & A_CHARTEXT), tty);
    std::fputc('\n', tty);
  }
  std::fflush(tty);
}

static int put_to_tty(int character) { return std::fputc(character, terminal.tty); }

static bool has_capability(const char* name) {
  const char* value = tigetstr(name);
  return value && value != reinterpret_cast<const char*>(-1);
}

void terminal_close() {
  if (!terminal.open) return;
  terminal.open = false;
  endwin();
  // A terminal without an alternate screen keeps the list once curses lets
  // go of it; the screen is cleared before the answer, as on DOS.
  if (!has_capability("smcup") && has_capability("clear")) tputs(tigetstr("clear"), 1, put_to_tty);
  leave_text(terminal.tty);
  delscreen(terminal.screen);
  std::fclose(terminal.tty);
  terminal.screen = nullptr;
  terminal.tty = nullptr;
}
