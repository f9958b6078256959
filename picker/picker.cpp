// pick_file: the full-screen list of matching files and its keys.  Moving
// inside a page rewrites only the two entries whose marker changes; only a
// page change clears the screen.
#include "picker/picker.h"

#include <cstring>
#include <string>

#include "dosnames/dos_names.h"
#include "picker/picker_console.h"
#include "picker/picker_internal.h"

bool picker_standalone = false;

static constexpr int SHOWN_NAME_WIDTH = 13;   // 8.3 and one blank before the next column

enum : uint8_t {
  SCAN_ESC = 0x01, SCAN_ENTER = 0x1C, SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49,
  SCAN_LEFT = 0x4B, SCAN_RIGHT = 0x4D, SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PGDN = 0x51,
};

static struct Picker {
  PickerEntry* first;
  PickerEntry* current;
  PickerEntry* previous;     // highlighted before the last key
  PickerEntry* page_first;
  PickerEntry* page_last;
  const char* pattern;       // the completed pattern, for the emulator's top line
  int message_length;        // a refusal shown on row 2, erased by the next key
} picker;

// What a column can show of a name: long names keep their head and a short
// extension around a "~"; bytes that are not printable ASCII become '?', so
// that no file name can move the cursor or send control sequences.
static void shown_name(const char* name, char* shown) {
  size_t length = std::strlen(name);
  std::string text = name;
  if (length > SHOWN_NAME_WIDTH) {
    const char* dot = std::strrchr(name, '.');
    size_t extension = dot && dot != name ? length - (dot - name) : 0;
    if (extension > 0 && extension <= 4)
      text = text.substr(0, SHOWN_NAME_WIDTH - 1 - extension) + "~" + dot;
    else
      text = text.substr(0, SHOWN_NAME_WIDTH - 1) + "~";
  }
  size_t i = 0;
  for (unsigned char c : text) shown[i++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  shown[i] = 0;
}

static void draw_entry(const PickerEntry* entry, char marker) {
  char shown[SHOWN_NAME_WIDTH + 1];
  shown_name(entry->name, shown);
  console_goto(entry->column, entry->row);
  console_printf("%c%s", marker, shown);
}

static void draw_picker_page(PickerEntry* first) {
  console_clear();
  if (!picker_standalone) {
    console_goto(1, 1);
    console_printf("%s", picker.pattern);
  }
  picker.page_first = first;
  for (PickerEntry* entry = first; entry; entry = entry->next) {
    draw_entry(entry, ' ');
    picker.page_last = entry;
    if (entry->page_end) break;
  }
}

static void show_page(PickerEntry* first) {
  draw_picker_page(first);
  picker.current = picker.previous = first;
}

// The caller's buffer cannot take every Linux path; rather than cut a name
// short, the choice is refused and the list stays open.
static void refuse_long_name() {
  const char* text = picker_standalone ? "Name too long for the path buffer"
                                       : "Naam te lang voor de invoer";
  console_goto(1, 2);
  console_printf("%s\a", text);
  picker.message_length = static_cast<int>(std::strlen(text));
}

static void erase_message() {
  if (!picker.message_length) return;
  console_goto(1, 2);
  console_printf("%*s", picker.message_length, "");
  picker.message_length = 0;
}

// The first entry of the page before the one on screen.
static PickerEntry* previous_page_start() {
  PickerEntry* entry = picker.page_first->prev;
  while (entry->prev && !entry->prev->page_end) entry = entry->prev;
  return entry;
}

// Returns the result once Enter or Esc ends the choice.
static uint16_t choose(const PatternParts& parts, char* path, int path_size) {
  for (;;) {
    draw_entry(picker.previous, ' ');
    draw_entry(picker.current, '>');
    picker.previous = picker.current;

    uint8_t scan = static_cast<uint8_t>(bios_wait_key() >> 8);
    erase_message();
    PickerEntry* current = picker.current;
    switch (scan) {
      case SCAN_ESC:
        if (!picker_standalone) return 2;
        path[0] = 0;
        return 0;
      case SCAN_ENTER: {
        std::string chosen = parts.directory + current->name;
        if (chosen.size() >= static_cast<size_t>(path_size)) {
          refuse_long_name();
          break;
        }
        std::memcpy(path, chosen.c_str(), chosen.size() + 1);
        return 0;
      }
      case SCAN_HOME:
        picker.current = picker.page_first;
        break;
      case SCAN_UP:
        if (current != picker.page_first) picker.current = current->prev;
        break;
      case SCAN_PGUP:
        if (picker.page_first->prev) show_page(previous_page_start());
        break;
      case SCAN_LEFT:
        if (current->column != 1) {
          do current = current->prev;
          while (current->row != picker.current->row && current != picker.page_first);
          picker.current = current;
        }
        break;
      case SCAN_RIGHT:
        if (current->column < picker.page_last->column) {
          do current = current->next;
          while (current->row != picker.current->row && current != picker.page_last);
          picker.current = current;
        }
        break;
      case SCAN_END:
        picker.current = picker.page_last;
        break;
      case SCAN_DOWN:
        if (current != picker.page_last) picker.current = current->next;
        break;
      case SCAN_PGDN:
        if (picker.page_last->next) show_page(picker.page_last->next);
        break;
      default:
        break;
    }
  }
}

uint16_t pick_file(char* path, int path_size) {
  if (path_size < 1) return 1;
  PatternParts parts = split_pattern(path);
  // DOS found a directory whatever the case it was typed in, and so do
  // vandor's file names; the chosen path then names it as it is, so that it
  // opens from a shell too.
  if (!parts.directory.empty()) {
    char resolved[4096];
    dos_resolve_name(parts.directory.c_str(), resolved, sizeof resolved);
    if (resolved[0]) parts.directory = resolved;
  }
  complete_pattern(parts);
  std::string pattern = parts.directory + parts.name + parts.extension;
  // A completed pattern that does not fit leaves the caller's text as it was.
  if (pattern.size() < static_cast<size_t>(path_size))
    std::memcpy(path, pattern.c_str(), pattern.size() + 1);

  console_clear();
  console_printf("PATH = %s\n\n", pattern.c_str());

  picker = Picker{};
  picker.pattern = pattern.c_str();
  picker.first = build_picker_list(parts);
  if (!picker.first) return 1;

  show_page(picker.first);
  uint16_t result = choose(parts, path, path_size);
  free_picker_list(picker.first);
  picker = Picker{};
  return result;
}
