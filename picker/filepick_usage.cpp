// The texts of filepick --help and --version.  Only the first argument is
// looked at, as filepick uses only its first argument.
#include "picker/filepick_usage.h"

#include <cstdio>
#include <cstring>

// Answers the two option words before main touches the terminal: main returns any result of 0 or
// more at once as its exit status, while -1 lets it go on and take the same argument as a pattern.
int filepick_usage_request(int argc, char** argv) {
  // Without an argument there is no string for strcmp to read; main then falls back to "*.*".
  if (argc < 2) return -1;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("filepick version 0.9: file picker of the vandor Acorn Atom tool set\n");
    return 0;
  }
  // The whole word must match, so "--help.txt" or "-h" is still a pattern.
  if (std::strcmp(argv[1], "--help") != 0) return -1;
  // This text is printf's format, so a percent sign added here must be doubled. The exit statuses
  // listed repeat main's return values and have to change with them.
  std::printf("usage: filepick [pattern]\n"
              "\n"
              "Lists the files matching the pattern (default *.*) in columns on the\n"
              "terminal; the cursor keys, Home, End, PgUp and PgDn move, Enter chooses\n"
              "and Esc leaves.  The chosen path is printed on the standard output.\n"
              "A pattern is a directory and a DOS-style name such as roms/*.rom: * is\n"
              "the rest of the name or extension, ? any one character, case is ignored.\n"
              "\n"
              "Exit status: 0 a file chosen, 1 no files found, 2 Esc, 3 no terminal or\n"
              "a pattern too long, 4 the answer could not be written.\n"
              "  --help      this text\n"
              "  --version   the version\n"
              "The user's guide is docs/filepick.md.\n");
  return 0;
}
