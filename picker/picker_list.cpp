// The list of matching files: one heap block per entry, linked in directory
// order, each placed on its page as it is made (22 rows, 5 columns, 110 per
// page).  The list lives only during one pick_file call.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "picker/picker_internal.h"

static constexpr int FIRST_ROW = 3;
static constexpr int LAST_ROW = 24;
static constexpr int FIRST_COLUMN = 1;
static constexpr int COLUMN_STEP = 15;
static constexpr int LAST_COLUMN = 68;   // a column start past this begins a new page

// Regular files only; a name starting with a dot is Linux's hidden file,
// which the DOS search left out too.  Links count as what they point to.
static bool is_listed_file(int directory_fd, const char* name) {
  if (name[0] == '.') return false;
  struct stat info;
  if (fstatat(directory_fd, name, &info, 0) != 0) return false;
  return S_ISREG(info.st_mode);
}

static PickerEntry* new_entry(const char* name) {
  size_t length = std::strlen(name);
  void* block = std::malloc(sizeof(PickerEntry) + length + 1);
  if (!block) return nullptr;
  PickerEntry* entry = new (block) PickerEntry{};
  entry->name = reinterpret_cast<char*>(entry + 1);
  std::memcpy(entry->name, name, length + 1);
  return entry;
}

void free_picker_list(PickerEntry* first) {
  while (first) {
    PickerEntry* next = first->next;
    std::free(first);
    first = next;
  }
}

PickerEntry* build_picker_list(const PatternParts& pattern) {
  DIR* directory = opendir(pattern.directory.empty() ? "." : pattern.directory.c_str());
  if (!directory) return nullptr;

  PickerEntry* first = nullptr;
  PickerEntry* last = nullptr;
  int row = FIRST_ROW;
  int column = FIRST_COLUMN;
  while (struct dirent* found = readdir(directory)) {
    if (!dos_name_matches(pattern, found->d_name)) continue;
    if (!is_listed_file(dirfd(directory), found->d_name)) continue;
    PickerEntry* entry = new_entry(found->d_name);
    if (!entry) {
      std::fputs("\nOut of memory\n", stderr);
      free_picker_list(first);
      closedir(directory);
      return nullptr;
    }
    entry->prev = last;
    if (last) last->next = entry; else first = entry;
    last = entry;
    entry->row = static_cast<int16_t>(row);
    entry->column = static_cast<int16_t>(column);
    if (++row > LAST_ROW) {
      row = FIRST_ROW;
      column += COLUMN_STEP;
      if (column > LAST_COLUMN) {
        column = FIRST_COLUMN;
        entry->page_end = 1;
      }
    }
  }
  closedir(directory);
  return first;
}
