// plex source and include files are read by a routine that calls itself for
// INCLUDE, so a source that includes itself nests until something gives out.
// That must be a message, not a crash: the open-file limit is reported in
// plain words, and nesting that would overrun the stack is refused first.
#include "assembler/plex.h"
#include "emulator/frontend/dos_files.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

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
        return nullptr;
    }
    LineReader* r = reader_open(name);
    if (!r && errno == ENOENT) {
        // A name that does not exist as written is read as DOS would have
        // read it.  DOS file names hold no blanks, so there ".INCLUDE
        // defs.inc \ note" reads defs.inc although the operand keeps the
        // blanks before the comment; and case does not count (INCLUDE
        // MACROS/IO.INC finds macros/io.inc).
        char trimmed[TEXT_SIZE];
        size_t n = dos_name_length(name);
        if (n < sizeof trimmed) {
            memcpy(trimmed, name, n);
            trimmed[n] = 0;
            char resolved[4096];
            dos_resolve_name(trimmed, resolved, sizeof resolved);
            if (resolved[0] && strcmp(resolved, name) != 0) r = reader_open(resolved);
        }
    }
    if (!r && errno == EMFILE) printf("plex: too many open files (INCLUDE nested %d levels)\n", run.depth);
    return r;
}
