// plex output files: each is written under a temporary name beside its
// target and renamed over it only when the run ends well, and none may be
// a file the run reads (compared by device and inode) or another output.
// Devices (/dev/null, /dev/stdout) are written directly, as streams.
#include "assembler/plex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct InputFile {
    dev_t dev;
    ino_t ino;
    int role;
    std::string path;         // empty for a pipe
};

// The two names are heap copies of their own length: as arrays of PATH_MAX
// the records spread over a dozen pages, each a page fault to touch.
struct OutputFile {
    char* target;             // the name renamed over: the file a link points to
    char* temp;
    dev_t dev;                // of the temporary file, so only ours is removed
    ino_t ino;
    FILE* file;
    int direct;               // a device or pipe, written as it is
    volatile sig_atomic_t pending;   // the temporary file exists and is ours
};

// A heap copy of the n bytes of text and a NUL, in place of *slot (which
// no signal handler reads: the file is not pending).
char* keep_text(char** slot, const char* text, size_t n)
{
    free(*slot);
    *slot = static_cast<char*>(malloc(n + 1));
    if (*slot) {
        memcpy(*slot, text, n);
        (*slot)[n] = 0;
    }
    return *slot;
}

std::vector<InputFile> inputs;
OutputFile outputs[OUT_COUNT];
int temp_counter;
bool handlers_set;

const char* const input_roles[] = {"source file", "INCLUDE file", "table file"};
const char* const output_roles[OUT_COUNT] = {"", "object file", "listing file", "export file", "symbol file",
                                             "dependency file"};

// Runs in a signal handler too: only async-signal-safe calls.
void remove_temp(OutputFile& o)
{
    if (!o.pending) return;
    o.pending = 0;
    struct stat now;
    if (lstat(o.temp, &now) == 0 && now.st_dev == o.dev && now.st_ino == o.ino) unlink(o.temp);
}

void on_signal(int sig)
{
    for (OutputFile& o : outputs) remove_temp(o);
    signal(sig, SIG_DFL);
    raise(sig);
}

void set_handlers()
{
    if (handlers_set) return;
    handlers_set = true;
    // Every signal that ends the program by default while a file is being
    // written: the temporary files go with it, the targets stay as they were.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) {
        struct sigaction old;
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;   // nohup and the like keep their choice
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

// Where the output goes: the file itself when the name is a symbolic link
// (the link stays a link), else the name.
void resolve_target(const char* name, char* out, size_t size)
{
    struct stat link;
    char real[PATH_MAX];
    if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode) && realpath(name, real)) snprintf(out, size, "%s", real);
    else snprintf(out, size, "%s", name);
}

// The identity of an output name: device and inode when the file exists,
// else the real path of its directory and its own name.
struct OutputId {
    bool exists;
    bool regular;
    dev_t dev;
    ino_t ino;
    std::string path;
};

OutputId output_id(const char* name)
{
    OutputId id{};
    struct stat info;
    if (stat(name, &info) == 0) {
        id.exists = true;
        id.regular = S_ISREG(info.st_mode);
        id.dev = info.st_dev;
        id.ino = info.st_ino;
        return id;
    }
    std::string n = name;
    size_t slash = n.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : n.substr(0, slash);
    char real[PATH_MAX];
    id.path = (realpath(dir.c_str(), real) ? std::string(real) : dir) + "/" +
              (slash == std::string::npos ? n : n.substr(slash + 1));
    return id;
}

} // namespace

const char* output_name(int role)
{
    return role == OUT_DEPS ? opt.deps_name : run.file_names[role];
}

void inputs_note(LineReader* r, const char* path, int role)
{
    struct stat info;
    if (reader_stat(r, &info) != 0) return;
    for (const InputFile& f : inputs)
        if (f.dev == info.st_dev && f.ino == info.st_ino) return;
    inputs.push_back({info.st_dev, info.st_ino, role, path ? path : ""});
}

namespace {

// Make reads blanks as separators, '$' as a variable and '#' as a comment.
void put_make_name(FILE* f, const std::string& name)
{
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '#') fputc('\\', f);
        if (c == '$') fputc('$', f);
        fputc(c, f);
    }
}

} // namespace

void write_dependency_file()
{
    FILE* f = output_open(OUT_DEPS, "w");
    if (!f) {
        report_open_failure(opt.deps_name);
        printf("plex: dependency file open error on %s\n", opt.deps_name);
        run.write_failed = 1;
        return;
    }
    put_make_name(f, run.file_names[OUT_OBJECT]);
    fputc(':', f);
    for (int source_first = 1; source_first >= 0; source_first--)
        for (const InputFile& in : inputs)
            if ((in.role == INPUT_SOURCE) == (source_first == 1) && !in.path.empty()) {
                fputc(' ', f);
                put_make_name(f, in.path);
            }
    fputc('\n', f);
    for (const InputFile& in : inputs)
        if (in.role != INPUT_SOURCE && !in.path.empty()) {
            fputc('\n', f);
            put_make_name(f, in.path);
            fputs(":\n", f);
        }
    close_output(f, opt.deps_name);
}

bool outputs_safe(const int* roles, int n)
{
    std::vector<OutputId> ids;
    for (int i = 0; i < n; i++) {
        const char* name = output_name(roles[i]);
        OutputId id = output_id(name);
        // Whatever a name leads to, it is never one of the files read
        // (/dev/stdout may be a file the shell opened).
        if (id.exists)
            for (const InputFile& f : inputs)
                if (f.dev == id.dev && f.ino == id.ino) {
                    printf("plex: %s is also an input (%s), not written over\n", name, input_roles[f.role]);
                    return false;
                }
        // Streams may be shared (-65 p.asm /dev/null /dev/null).
        if (id.exists && (strncmp(name, "/dev/", 5) == 0 || strncmp(name, "/proc/", 6) == 0)) id.regular = false;
        if (id.exists && !id.regular) {
            ids.push_back(id);
            continue;
        }
        for (int j = 0; j < i; j++) {
            const OutputId& other = ids[static_cast<size_t>(j)];
            if (other.exists && !other.regular) continue;
            bool same = id.exists ? (other.exists && other.dev == id.dev && other.ino == id.ino)
                                  : (!other.exists && other.path == id.path);
            if (same) {
                printf("plex: %s is both the %s and the %s, not written\n", name, output_roles[roles[j]],
                       output_roles[roles[i]]);
                return false;
            }
        }
        ids.push_back(id);
    }
    return true;
}

FILE* output_open(int role, const char* mode)
{
    OutputFile& o = outputs[role];
    remove_temp(o);
    if (o.file) fclose(o.file);
    o.file = nullptr;
    o.direct = 0;
    const char* name = output_name(role);
    struct stat info;
    bool exists = stat(name, &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    // Devices and pipes, and the names of the system's own (/dev/stdout is
    // a link to whatever the standard output is), are written as streams.
    if ((exists && !S_ISREG(info.st_mode)) || strncmp(name, "/dev/", 5) == 0 || strncmp(name, "/proc/", 6) == 0) {
        o.direct = 1;
        o.file = fopen(name, mode);
        return o.file;
    }
    // A file the user may not write stays as it is, though its directory
    // would let a new file take its name.
    if (exists && access(name, W_OK) != 0) return nullptr;
    char dir[PATH_MAX];
    resolve_target(name, dir, sizeof dir);
    if (!keep_text(&o.target, dir, strlen(dir))) return nullptr;
    char* slash = strrchr(dir, '/');
    if (slash) slash[1] = 0;
    else dir[0] = 0;
    set_handlers();
    // A name of our own in the target's directory, so that the rename
    // stays on one file system; "x" never opens a file that exists.
    for (int attempt = 0; attempt < 100; attempt++) {
        char temp[PATH_MAX + 32];
        snprintf(temp, sizeof temp, "%s.plex%ld-%d.tmp", dir, static_cast<long>(getpid()), ++temp_counter);
        if (!keep_text(&o.temp, temp, strlen(temp))) return nullptr;
        std::string exclusive = std::string(mode) + "x";
        FILE* f = fopen(o.temp, exclusive.c_str());
        if (!f && errno == EEXIST) continue;
        if (!f) return nullptr;
        struct stat mine;
        bool known = fstat(fileno(f), &mine) == 0;
        if (known) {
            o.dev = mine.st_dev;
            o.ino = mine.st_ino;
        }
        o.pending = 1;
        // A file written over keeps its permissions (set only where the
        // new file's differ: each change is a write to the file system).
        if (exists && !(known && (mine.st_mode & 07777) == (info.st_mode & 07777)))
            fchmod(fileno(f), info.st_mode & 07777);
        o.file = f;
        return f;
    }
    errno = EEXIST;
    return nullptr;
}

void output_closed(FILE* f)
{
    for (OutputFile& o : outputs)
        if (o.file == f) o.file = nullptr;
}

void outputs_discard()
{
    for (OutputFile& o : outputs) {
        if (o.file) fclose(o.file);
        o.file = nullptr;
        remove_temp(o);
    }
}

int outputs_commit(int status)
{
    // Object, export, symbol and dependency files only after a clean run;
    // the listing, which shows the errors, also after assembly errors.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    static const int order[] = {OUT_OBJECT, OUT_EXPORT, OUT_SYMBOL, OUT_DEPS, OUT_LISTING};
    for (int role : order) {
        OutputFile& o = outputs[role];
        if (!o.pending) continue;
        bool keep = status == 0 || (status == 1 && role == OUT_LISTING);
        if (!keep) {
            remove_temp(o);
            continue;
        }
        if (rename(o.temp, o.target) != 0) {
            int cause = errno;
            fflush(stdout);
            fprintf(stderr, "plex: cannot write %s: %s\n", output_name(role), strerror(cause));
            status = 3;
            remove_temp(o);
            continue;
        }
        o.pending = 0;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return status;
}

void outputs_reset()
{
    // Forgets the files without touching them (the fuzz runner's writes
    // never reach the disk).
    for (OutputFile& o : outputs) {
        o.file = nullptr;
        o.pending = 0;
    }
    inputs.clear();
}
