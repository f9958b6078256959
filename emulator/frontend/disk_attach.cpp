// Disk images from the command line and the profiles.  The image is a bare
// run of 256-byte sectors, ten a track, as the F2 dialog makes them: 102400
// bytes for 40 tracks.  Shorter images (copies cut after the last used
// track) are taken; the controller reads past their end as FF.  Anything
// else (an 80-track or double-sided image, an empty file, a size that is no
// whole number of sectors) is refused before it is bound.
#include "emulator/frontend/disk_attach.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosnames/dos_names.h"
#include "emulator/frontend/messages.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/disk.h"
#include "emulator/pc/program_name.h"
#include "emulator/state/input_files.h"

DiskOptions disk_options;

namespace {
bool same_file(FILE* a, FILE* b) {
    struct stat one, two;
    return a && b && fstat(fileno(a), &one) == 0 && fstat(fileno(b), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}
}  // namespace

bool disk_attach(int drive, const char* name, bool read_only) {
    if (!dos_file_exists(name)) {
        char resolved[4096];
        dos_resolve_name(name, resolved, sizeof resolved);
        struct stat info;
        errno = stat(resolved, &info) == 0 && S_ISDIR(info.st_mode) ? EISDIR : ENOENT;
        set_load_error(name, nullptr);
        return false;
    }
    // A disk written over VANDOR.INI, the script or the printer output
    // would destroy it: such a file is only ever read as a disk.
    if (!read_only) {
        char resolved[4096];
        dos_resolve_name(name, resolved, sizeof resolved);
        if (const char* role = input_files_other_role(resolved)) {
            host_error("%s is also the %s: drive %d is read-only\n", name, role, drive);
            read_only = true;
        }
    }
    FILE* image = read_only ? nullptr : dos_fopen(name, "r+b");
    if (!image && !read_only) {
        if (errno != EACCES && errno != EROFS && errno != EPERM) {
            set_load_error(name, nullptr);
            return false;
        }
        // A protected file is a write-protected disk, not a missing one.
        host_error("%s: %s: drive %d is read-only\n", name, strerror(errno), drive);
        read_only = true;
    }
    if (!image) image = dos_fopen(name, "rb");
    if (!image) {
        set_load_error(name, nullptr);
        return false;
    }
    struct stat info;
    if (fstat(fileno(image), &info) != 0) {
        set_load_error(name, nullptr);
        fclose(image);
        return false;
    }
    char cause[160];
    if (info.st_size == 0 || info.st_size > DISK_IMAGE_BYTES || info.st_size % 256 != 0) {
        snprintf(cause, sizeof cause, "%lld bytes: not an Atom disk image (40 tracks of 10 sectors of 256 bytes, %ld bytes)",
                 static_cast<long long>(info.st_size), DISK_IMAGE_BYTES);
        set_load_error(name, cause);
        fclose(image);
        return false;
    }
    // Two streams on one file would each keep their own buffer: the same
    // image in both drives is allowed only where neither writes.
    const DiskDrive& other = disk_drives[1 - drive];
    if (same_file(image, other.image) && !(read_only && other.read_only)) {
        snprintf(cause, sizeof cause, "already in drive %d", 1 - drive);
        set_load_error(name, cause);
        fclose(image);
        return false;
    }
    // Another emulator writing the same image would lose one program's
    // saves: the second to come gets it read-only.
    if (!disk_lock_image(image, read_only)) {
        host_error("%s: in use by another program: drive %d is read-only\n", name, drive);
        read_only = true;
    }
    disk_bind_image(drive, image, read_only);
    return true;
}

void disk_attach_options() {
    for (int drive = 0; drive < 2; drive++)
        if (disk_options.name[drive] && !disk_attach(drive, disk_options.name[drive], disk_options.read_only[drive]))
            fatal_error(1, PROGRAM_NAME ": %s\n", load_error);
}

bool disk_option(const char* word) {
    static const char* const forms[] = {"--disk0=", "--disk1=", "--disk0-ro=", "--disk1-ro="};
    for (int i = 0; i < 4; i++) {
        size_t length = strlen(forms[i]);
        if (strncmp(word, forms[i], length) != 0) continue;
        disk_options.name[i & 1] = word + length;
        disk_options.read_only[i & 1] = i >= 2;
        return true;
    }
    return false;
}
