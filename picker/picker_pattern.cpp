// Path patterns as DOS read them: drive-less directory, an eight-dot-three
// style name and extension matched each on its own, case ignored.  Linux
// names are longer and may hold several dots; the last dot starts the
// extension, as DOS's path splitting did.
#include <cctype>
#include <cstring>

#include "picker/picker_internal.h"

PatternParts split_pattern(const char* pattern) {
  std::string text = pattern;
  // DOS-style paths typed into the dialogs must reach the Linux file system.
  for (char& c : text)
    if (c == '\\') c = '/';

  PatternParts parts;
  size_t slash = text.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  parts.directory = text.substr(0, start);
  std::string last = text.substr(start);
  if (last == "." || last == "..") {
    // A final "." or ".." names a directory, never a file.
    parts.directory += last + "/";
    return parts;
  }
  size_t dot = last.rfind('.');
  if (dot == std::string::npos) {
    parts.name = last;
  } else {
    parts.name = last.substr(0, dot);
    parts.extension = last.substr(dot);
  }
  return parts;
}

void complete_pattern(PatternParts& parts) {
  if (parts.name.empty() || parts.extension.empty()) {
    parts.name = "*";
    parts.extension = ".*";
  }
}

// DOS's rules, which users rely on: '*' stands for the rest of its part,
// so whatever follows it up to the dot is ignored ("A*B.TXT" is "A*.TXT");
// '?' stands for any one character, and '?'s at the end of a part may also
// stand for nothing ("A?.TXT" finds A.TXT).
static bool wildcard_matches(const char* pattern, const char* text) {
  for (; *text; pattern++, text++) {
    if (*pattern == '*') return true;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*text)))
      return false;
  }
  while (*pattern == '?') pattern++;
  return *pattern == 0 || *pattern == '*';
}

bool dos_name_matches(const PatternParts& pattern, const char* file_name) {
  const char* dot = std::strrchr(file_name, '.');
  std::string name = dot ? std::string(file_name, dot) : std::string(file_name);
  const char* extension = dot ? dot + 1 : "";
  // The pattern's extension carries its dot; "*.*" thus also finds names
  // without one, and "*." finds only those.
  const char* pattern_extension = pattern.extension.empty() ? "" : pattern.extension.c_str() + 1;
  return wildcard_matches(pattern.name.c_str(), name.c_str()) &&
         wildcard_matches(pattern_extension, extension);
}
