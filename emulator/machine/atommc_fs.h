// The SD card of the AtoMMC2 interface as a host folder: the microcontroller's
// names and paths (8.3 names, "/" or "\" between parts, "." and "..", a
// current directory) checked and resolved strictly below the folder's root.
// Only host entries whose names are valid 8.3 names are seen; symbolic links
// are never followed.  Results are the interface's status codes (40 + the
// FAT error code).
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int MMC_PATH_DEPTH = 32;     // directory levels below the root
constexpr int MMC_NAME_CHARS = 13;     // "NAMENAME.EXT" and the NUL
constexpr int MMC_HOST_PATH = 4096;

// Status codes of the microcontroller.
constexpr uint8_t MMC_OK = 0x40, MMC_READY = 0x3F, MMC_DISK_FAULT = 0x41, MMC_NOT_READY = 0x43,
                  MMC_NOT_FOUND = 0x44, MMC_NO_PATH = 0x45, MMC_INVALID_NAME = 0x46, MMC_DENIED = 0x47,
                  MMC_EXISTS = 0x48, MMC_INVALID_OBJECT = 0x49, MMC_WRITE_PROTECTED = 0x4A,
                  MMC_INVALID_DRIVE = 0x4B, MMC_TOO_MANY = 0x52, MMC_BUSY = 0x80;

// A directory as the names of its parts below the root.
struct MmcDirectory {
    int depth;
    char part[MMC_PATH_DEPTH][MMC_NAME_CHARS];
};

// A path from the Atom, parsed and looked up.  `dir` is the directory the
// last part is in; `name` the last part as the card shows it (upper case);
// `host` the full host path of the object when it exists, else of where it
// would be created (with the upper-case name).
struct MmcPath {
    MmcDirectory dir;
    bool empty;          // nothing after the drive and the root: the start directory itself
    bool dot;            // the last part is "." or ".." (only in a subdirectory)
    bool exists;
    bool is_dir;
    bool blocked;        // missing on the card, but the host has something of that name (a link)
    char name[MMC_NAME_CHARS];
    char host[MMC_HOST_PATH];
};

// The folder's real path; false (and no folder) when it is not a directory.
bool mmc_fs_set_root(const char* folder);
bool mmc_fs_has_root();
const char* mmc_fs_root();

// One 8.3 name part: true with the upper-case form in `out`.
bool mmc_valid_name(const char* part, int length, char* out);

// Parses the 0-terminated path `text` and looks it up from `cwd`.  Answers
// MMC_OK, or the error for a bad name (46), a bad drive (4B), a missing or
// non-directory middle part (45).  The last part may be missing (exists
// false): each command decides what that means.
uint8_t mmc_resolve(const char* text, const MmcDirectory& cwd, MmcPath& path);
// The host path of a directory given by its parts (with its real path
// checked to lie inside the root); false when it is gone.
bool mmc_directory_host_path(const MmcDirectory& dir, char* host, int size);
// The resolved object's host path is inside the root (by its real path) and
// no symbolic link: the check made before anything is opened or changed.
bool mmc_inside_root(const char* host);

// A directory's entries as the card lists them: "." and ".." first in a
// subdirectory, then the valid 8.3 names in sorted order.
constexpr int MMC_LIST_ENTRIES = 1024;
struct MmcEntry {
    char name[MMC_NAME_CHARS];
    uint8_t attribute;   // 01 read-only, 10 directory, 20 archive
    uint32_t size;
};
struct MmcListing {
    int count;
    int next;
    MmcEntry entry[MMC_LIST_ENTRIES];
};
bool mmc_list(const MmcDirectory& dir, MmcListing& listing);
// "*" any run, "?" one character, case-sensitive.
bool mmc_match(const char* pattern, const char* name);
