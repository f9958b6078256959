// Whole files written through a temporary file and a rename, so that a
// failed, full or interrupted write leaves the old file as it was; the
// facts are POSIX rename(2), mkstemp(3) and open(2) with O_NONBLOCK.
#include "dosnames/whole_file.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
// The temporaries that exist now, for a signal to remove; a few writers at
// most are open at one time.
constexpr int PENDING_SLOTS = 8;
struct Pending {
    bool used;
    char path[4128];
    dev_t dev;
    ino_t ino;
};
Pending pending[PENDING_SLOTS];
std::mutex pending_lock;

// Remove our temporary file only: if something else took its name since,
// it stays.
void remove_ours(const char* path, dev_t dev, ino_t ino) {
    struct stat now;
    if (lstat(path, &now) == 0 && now.st_dev == dev && now.st_ino == ino) unlink(path);
}

int take_slot(const char* path, int descriptor) {
    struct stat info;
    if (fstat(descriptor, &info) != 0) return -1;
    std::lock_guard<std::mutex> hold(pending_lock);
    for (int i = 0; i < PENDING_SLOTS; i++) {
        if (pending[i].used) continue;
        pending[i].used = true;
        snprintf(pending[i].path, sizeof pending[i].path, "%s", path);
        pending[i].dev = info.st_dev;
        pending[i].ino = info.st_ino;
        return i;
    }
    return -1;
}

// The file a name stands for: a symbolic link is followed, so that it is
// the file it points to that gets replaced and the link stays.
bool find_target(const char* path, char* target, size_t size) {
    char real[PATH_MAX];
    if (realpath(path, real)) {
        if (strlen(real) >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        snprintf(target, size, "%s", real);
        return true;
    }
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link to a file that does not exist yet: the file is made where
        // the link points.
        char link[PATH_MAX];
        ssize_t length = readlink(path, link, sizeof link - 1);
        if (length < 0) return false;
        link[length] = '\0';
        if (link[0] == '/') {
            if (size_t(length) >= size) {
                errno = ENAMETOOLONG;
                return false;
            }
            snprintf(target, size, "%s", link);
        } else {
            char copy[PATH_MAX];
            snprintf(copy, sizeof copy, "%s", path);
            if (int(snprintf(target, size, "%s/%s", dirname(copy), link)) >= int(size)) {
                errno = ENAMETOOLONG;
                return false;
            }
        }
        return true;
    }
    if (strlen(path) >= size) {
        errno = ENAMETOOLONG;
        return false;
    }
    snprintf(target, size, "%s", path);
    return true;
}
}  // namespace

bool whole_file_open(WholeFile& out, const char* path) {
    out = WholeFile{};
    out.slot = -1;
    if (!find_target(path, out.target, sizeof out.target)) return false;
    struct stat info;
    bool exists = stat(out.target, &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a FIFO is written as it is; nothing is renamed over it.
        out.direct = true;
        out.file = fopen(out.target, "wb");
        return out.file != nullptr;
    }
    // A file the user may not write is not replaced behind its back.
    if (exists && access(out.target, W_OK) != 0) return false;
    if (snprintf(out.temporary, sizeof out.temporary, "%s.tmp-XXXXXX", out.target) >= int(sizeof out.temporary)) {
        errno = ENAMETOOLONG;
        return false;
    }
    int descriptor = mkstemp(out.temporary);
    if (descriptor < 0) return false;
    mode_t mode;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(descriptor, mode);   // mkstemp makes the file private
    out.slot = take_slot(out.temporary, descriptor);
    out.file = fdopen(descriptor, "wb");
    if (!out.file) {
        int saved = errno;
        close(descriptor);
        whole_file_abandon(out);
        errno = saved;
        return false;
    }
    return true;
}

bool whole_file_commit(WholeFile& out) {
    if (!out.file) {
        errno = EBADF;
        return false;
    }
    bool ok = fflush(out.file) == 0;
    int saved = errno;
    if (ok && !out.direct && fsync(fileno(out.file)) != 0) {
        ok = false;
        saved = errno;
    }
    if (fclose(out.file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    out.file = nullptr;
    if (out.direct) {
        errno = saved;
        return ok;
    }
    if (ok) {
        std::lock_guard<std::mutex> hold(pending_lock);
        if (rename(out.temporary, out.target) == 0) {
            if (out.slot >= 0) pending[out.slot].used = false;
            out.slot = -1;
            out.temporary[0] = '\0';
            return true;
        }
        saved = errno;
    }
    whole_file_abandon(out);
    errno = saved;
    return false;
}

void whole_file_abandon(WholeFile& out) {
    int saved = errno;
    if (out.file) fclose(out.file);
    out.file = nullptr;
    std::lock_guard<std::mutex> hold(pending_lock);
    if (out.slot >= 0) {
        remove_ours(pending[out.slot].path, pending[out.slot].dev, pending[out.slot].ino);
        pending[out.slot].used = false;
    } else if (out.temporary[0] != '\0') {
        unlink(out.temporary);   // no slot was free; the name is still mkstemp's own
    }
    out.slot = -1;
    out.temporary[0] = '\0';
    errno = saved;
}

bool whole_file_write(const char* path, const void* data, size_t size) {
    WholeFile out;
    if (!whole_file_open(out, path)) return false;
    if (size > 0 && fwrite(data, 1, size, out.file) != size) {
        int saved = errno;
        whole_file_abandon(out);
        errno = saved ? saved : EIO;
        return false;
    }
    return whole_file_commit(out);
}

void whole_file_remove_pending() {
    pending_lock.lock();   // held to the end: no rename after this
    for (Pending& p : pending)
        if (p.used) remove_ours(p.path, p.dev, p.ino);
}

bool file_identity(const char* path, FileIdentity& id) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

bool file_identity_of(FILE* stream, FileIdentity& id) {
    struct stat info;
    if (!stream || fstat(fileno(stream), &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

bool file_is_irregular(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

FILE* regular_fopen(const char* path, const char* mode) {
    // O_NONBLOCK so that a FIFO with no writer does not hang the open; the
    // flag is taken off again for the regular file that is kept.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info;
    bool known = fstat(descriptor, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        int cause = !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close(descriptor);
        errno = cause;
        return nullptr;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, mode);
    if (!file) close(descriptor);
    return file;
}
