// plex source and include files are read by a routine that calls itself for
// INCLUDE, so a source that includes itself nests until something gives out.
// That must be a message, not a crash: the open-file limit is reported in
// plain words, and nesting that would overrun the stack is refused first.
// Here too: an INCLUDE name not found from the current directory is looked
// up beside the including file, and a main source from a pipe is read once
// and kept for pass 2.
#include "assembler/plex.h"
#include "dosnames/dos_names.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

char opened_name[TEXT_SIZE];
char opened_path[TEXT_SIZE];

namespace {

// The main source when it comes from a pipe: both passes read this copy.
char kept_name[TEXT_SIZE];
char* kept_text;
size_t kept_size;
struct stat kept_info;

uintptr_t outermost_frame;

// Room kept below the deepest INCLUDE for the statement it is in and the
// listing and error lines that statement may still write.
constexpr uintptr_t STACK_RESERVE = 512 * 1024;
constexpr uintptr_t STACK_UNLIMITED = 64 * 1024 * 1024;

uintptr_t stack_allowance()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return STACK_UNLIMITED;
    uintptr_t size = static_cast<uintptr_t>(limit.rlim_cur);
    return size > 2 * STACK_RESERVE ? size - STACK_RESERVE : size / 2;
}

// A FIFO or socket named as the main source: read to its end once.
LineReader* read_stream_once(const char* name, const struct stat* info)
{
    if (kept_text && strcmp(kept_name, name) == 0) return reader_open_memory(kept_text, kept_size, &kept_info);
    int fd = open(name, O_RDONLY);
    if (fd < 0) return nullptr;
    free(kept_text);
    kept_text = nullptr;
    kept_size = 0;
    size_t room = 0;
    for (;;) {
        if (kept_size == room) {
            if (room >= MAX_PIPED_SOURCE) {
                close(fd);
                printf("plex: %s: a source from a pipe may hold at most %d MB\n", name, MAX_PIPED_SOURCE >> 20);
                fatal(3, nullptr);
            }
            room = room ? 2 * room : 65536;
            char* bigger = static_cast<char*>(realloc(kept_text, room));
            if (!bigger) fatal(2, "plex: Cannot malloc for read buffer");
            kept_text = bigger;
        }
        ssize_t n = read(fd, kept_text + kept_size, room - kept_size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            errno = e;
            return nullptr;
        }
        if (n == 0) break;
        kept_size += static_cast<size_t>(n);
    }
    close(fd);
    snprintf(kept_name, sizeof kept_name, "%s", name);
    kept_info = *info;
    return reader_open_memory(kept_text, kept_size, &kept_info);
}

// As written, then as DOS would have read the name (blanks before a
// comment dropped, case ignored); opened_path is the name that opened.
LineReader* open_as_dos(const char* name)
{
    snprintf(opened_path, sizeof opened_path, "%s", name);
    LineReader* r = reader_open(name);
    if (r || errno != ENOENT || reader_not_regular) return r;
    // DOS file names hold no blanks, so there ".INCLUDE defs.inc \ note"
    // reads defs.inc although the operand keeps the blanks before the
    // comment; and case does not count (INCLUDE MACROS/IO.INC finds
    // macros/io.inc).
    char trimmed[TEXT_SIZE];
    size_t n = dos_name_length(name);
    if (n >= sizeof trimmed) return nullptr;
    memcpy(trimmed, name, n);
    trimmed[n] = 0;
    char resolved[4096];
    dos_resolve_name(trimmed, resolved, sizeof resolved);
    if (!resolved[0] || strcmp(resolved, name) == 0 || strlen(resolved) >= sizeof opened_path) {
        errno = ENOENT;
        return nullptr;
    }
    r = reader_open(resolved);
    if (r) memcpy(opened_path, resolved, strlen(resolved) + 1);
    return r;
}

} // namespace

size_t dos_name_length(const char* name)
{
    size_t n = strlen(name);
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) n--;
    return n > 0 ? n : strlen(name);
}

LineReader* open_source(const char* name)
{
    char here;
    uintptr_t frame = reinterpret_cast<uintptr_t>(&here);
    if (run.depth == 0) {
        outermost_frame = frame;
    } else if (outermost_frame > frame && outermost_frame - frame > stack_allowance()) {
        printf("plex: INCLUDE nested too deep (%d levels) for the stack\n", run.depth);
        reader_not_regular = 0;
        errno = 0;
        return nullptr;
    }
    snprintf(opened_name, sizeof opened_name, "%s", name);
    struct stat info;
    if (run.depth == 0 && stat(name, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        LineReader* kept = read_stream_once(name, &info);
        if (kept) inputs_note(kept, nullptr, INPUT_SOURCE);
        return kept;
    }
    LineReader* r = open_as_dos(name);
    if (!r && errno == ENOENT && run.depth > 0 && name[0] != '/' && run.current_file) {
        // Not found from the current directory: beside the including file,
        // so that a project assembles from any directory.
        const char* slash = strrchr(run.current_file, '/');
        if (slash) {
            char beside[TEXT_SIZE];
            int dir = static_cast<int>(slash - run.current_file + 1);
            if (snprintf(beside, sizeof beside, "%.*s%s", dir, run.current_file, name) < static_cast<int>(sizeof beside)) {
                snprintf(opened_name, sizeof opened_name, "%s", beside);
                r = open_as_dos(beside);
                if (!r && errno == ENOENT) snprintf(opened_name, sizeof opened_name, "%s", name);
            }
        }
    }
    if (!r && errno == EMFILE) {
        printf("plex: too many open files (INCLUDE nested %d levels)\n", run.depth);
        errno = 0;   // said already
    }
    if (r) inputs_note(r, opened_path, run.depth == 0 ? INPUT_SOURCE : INPUT_INCLUDE);
    return r;
}

void report_open_failure(const char* name)
{
    // The cause goes to standard error, where a user's tools look for it;
    // the message of the role that follows stays on standard output.
    // Standard output is flushed first so that both keep their order.
    int cause = errno;
    fflush(stdout);
    if (reader_not_regular) fprintf(stderr, "plex: %s is not a regular file\n", name);
    else if (cause != 0) fprintf(stderr, "plex: %s: %s\n", name, strerror(cause));
}
