// The assembler's passes for the fuzz targets.  A fatal condition ends plex
// by exit(); the link wraps exit so that, while a run is armed, it jumps
// back here instead.  Nothing on the way between here and exit() has a
// destructor (the passes, the table and the line reader are plain C-style
// code), so the jump skips no clean-up but the files the line reader had
// open, which the wrapped reader_open and reader_close keep track of.
#include "fuzz/plex_runner.h"

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "assembler/plex.h"
#include "fuzz/fuzz_support.h"

extern "C" {
[[noreturn]] void __real_exit(int status);
FILE* __real_fopen(const char* name, const char* mode);
LineReader* __real__Z11reader_openPKc(const char* name);
void __real__Z12reader_closeP10LineReader(LineReader* r);
}

namespace {

jmp_buf fatal_jump;
bool armed;
// A source that includes itself nests until the open-file limit or the
// stack stops it, and each level reads again every line before its INCLUDE:
// thousands of levels of a 4 KB input are seconds of honest work.  The
// harness stands for a machine with few file handles instead, and says so
// as the open does when the system runs out of them.
constexpr int MAX_OPEN_READERS = 64;
LineReader* open_readers[MAX_OPEN_READERS];
int open_reader_count;
uint8_t* memory_image;
constexpr uint32_t MAX_FUZZ_BLOCK = 4 * 65536;

void close_left_readers()
{
    while (open_reader_count > 0) __real__Z12reader_closeP10LineReader(open_readers[--open_reader_count]);
}

void close_outputs()
{
    if (run.object) fclose(run.object);
    if (run.listing) fclose(run.listing);
    run.object = run.listing = nullptr;
}

} // namespace

extern "C" {

[[noreturn]] void __wrap_exit(int status)
{
    if (armed) {
        armed = false;
        longjmp(fatal_jump, status + 1);
    }
    __real_exit(status);
}

// Sources name output files (SYM, AVSYM, the export file); a fuzz input
// must never write outside, so every file opened for writing is /dev/null.
// libFuzzer itself writes the input of a timeout while a run is armed; the
// runner names the directory for those.
FILE* __wrap_fopen(const char* name, const char* mode)
{
    if (armed && mode[0] != 'r' && !fuzz_is_artifact(name)) return __real_fopen("/dev/null", mode);
    return __real_fopen(name, mode);
}

LineReader* __wrap__Z11reader_openPKc(const char* name)
{
    if (open_reader_count >= MAX_OPEN_READERS) {
        errno = EMFILE;
        return nullptr;
    }
    LineReader* r = __real__Z11reader_openPKc(name);
    if (r) open_readers[open_reader_count++] = r;
    return r;
}

void __wrap__Z12reader_closeP10LineReader(LineReader* r)
{
    for (int i = open_reader_count - 1; i >= 0; i--)
        if (open_readers[i] == r) {
            open_readers[i] = open_readers[--open_reader_count];
            break;
        }
    __real__Z12reader_closeP10LineReader(r);
}

} // extern "C"

void plex_fuzz_init()
{
    fuzz_scratch_dir();
    setenv("PLEXTABS", TABLES_DIR, 1);
    unsetenv("PLEXOPTS");
    memory_image = static_cast<uint8_t*>(calloc(65536, 1));
    if (!memory_image) abort();
}

void plex_reset()
{
    options_reset();
    memset(&run, 0, sizeof run);
    run.image = memory_image;
    memset(memory_image, 0, 65536);
    labels_reset();
    macros_reset();
    outputs_reset();
    memset(&lst, 0, sizeof lst);
    lst.codes = 1;
    snprintf(lst.title, sizeof lst.title, "%s", "Quorvane Incorporated.   ");
}

bool plex_load_table(const char* name)
{
    armed = true;
    if (setjmp(fatal_jump) != 0) {
        close_left_readers();
        return false;
    }
    load_table(name);
    armed = false;
    return true;
}

int plex_assemble(const char* source, const PlexRunOptions& options)
{
    opt.paging = options.flags & 1;
    opt.label_table = (options.flags >> 1) & 1;
    opt.long_labels = (options.flags >> 2) & 1;
    opt.hex_table = (options.flags >> 3) & 1;
    opt.contiguous = (options.flags >> 4) & 1;
    opt.ignore_case = (options.flags >> 5) & 1;
    opt.show_expanded = (options.flags >> 6) & 1;
    opt.symbol_file = (options.flags >> 7) & 1;
    opt.object_format = options.object_format & 3;
    if (opt.object_format == 3) opt.contiguous = 1;
    opt.strict = options.strict;
    opt.class_mask = options.class_mask;

    snprintf(run.file_names[0], sizeof run.file_names[0], "%s", source);
    for (int i = 1; i < 5; i++) snprintf(run.file_names[i], sizeof run.file_names[i], "%s", "/dev/null");
    run.object = __real_fopen("/dev/null", "wb");
    run.listing = __real_fopen("/dev/null", "w");
    if (!run.object || !run.listing) abort();

    volatile int status = 0;
    armed = true;
    int jumped = setjmp(fatal_jump);
    if (jumped != 0) {
        close_left_readers();
        close_outputs();
        return jumped - 1;
    }
    // The program's own passes and output steps.  The block and the hex
    // table span lowest origin to highest address, which an ORG far past
    // 64K makes gigabytes long: written in full by plex (docs/reliability.md),
    // but too slow to fuzz, so they are left out here past MAX_FUZZ_BLOCK.
    assemble_pass(1);
    assemble_pass(2);
    write_results(MAX_FUZZ_BLOCK);
    armed = false;
    close_outputs();
    status = run.errors ? 1 : 0;
    return status;
}
