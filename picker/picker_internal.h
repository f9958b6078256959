// The picker's own records: one entry per matching file, the pattern split
// into its parts, and the helpers that turn a directory into the list.
// Private to picker/.
#pragma once
#include <cstdint>
#include <string>

// Placement on the screen is decided while the list is built, so paging only
// walks the list.  `name` points into the same heap block as the entry and
// holds the file's full name, however long.
struct PickerEntry {
  PickerEntry* next;
  PickerEntry* prev;
  int16_t row;       // 3 to 24
  int16_t column;    // 1, 16, 31, 46 or 61
  int16_t page_end;  // 1 on the last entry of a full page
  char* name;
};

// A pattern split the DOS way.  `directory` keeps its trailing '/', and
// `extension` its dot; '\' has been turned into '/'.
struct PatternParts {
  std::string directory;
  std::string name;
  std::string extension;
};

PatternParts split_pattern(const char* pattern);
// Fills in "*" and ".*" unless both a name and an extension were given.
void complete_pattern(PatternParts& parts);
// DOS matching: name and extension separately, case ignored.
bool dos_name_matches(const PatternParts& pattern, const char* file_name);

// Every regular, visible file of the pattern's directory that matches, in
// directory order.  Null when nothing matched, the directory is missing, or
// memory ran out (reported on stderr, the partial list freed).
PickerEntry* build_picker_list(const PatternParts& pattern);
void free_picker_list(PickerEntry* first);
