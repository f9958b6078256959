// filepick [pattern]: choose one of the files matching a DOS path pattern
// on the terminal and print its path on the standard output, for scripts.
// Exit status: 0 chosen, 1 no files found, 2 Esc, 3 could not start, 4 the
// answer could not be written.
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "picker/filepick_usage.h"
#include "picker/picker.h"
#include "picker/picker_console.h"
#include "picker/terminal_console.h"

// Linux paths outgrow DOS's 80 characters; the buffer takes any path the
// system can open.
static char path_buffer[PATH_MAX];

int main(int argc, char** argv) {
  if (int status = filepick_usage_request(argc, argv); status >= 0) return status;
  const char* pattern = argc > 1 ? argv[1] : "*.*";
  if (std::strlen(pattern) >= sizeof path_buffer) {
    std::fprintf(stderr, "filepick: pattern too long\n");
    return 3;
  }
  std::strcpy(path_buffer, pattern);
  if (!terminal_open()) {
    std::fprintf(stderr, "filepick: no terminal to show the list on\n");
    return 3;
  }

  picker_standalone = true;
  uint16_t result = pick_file(path_buffer, sizeof path_buffer);
  int status;
  if (result != 0) {
    terminal_close();
    std::fputs("No files found\n", stdout);
    status = 1;
  } else {
    console_clear();
    terminal_close();
    std::printf("%s\n", path_buffer);
    status = path_buffer[0] ? 0 : 2;
  }
  // A script must not take a choice that never reached it (a full disk) for
  // one made.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "filepick: the answer could not be written to the standard output: %s\n",
                 std::strerror(errno ? errno : EIO));
    return 4;
  }
  return status;
}
