// The AtoMMC2 card as a host folder: names and paths by the rules of the
// interface's FAT file system (8.3 names folded to upper case, "." and ".."
// looked up as the entries a FAT subdirectory holds, the root without
// them), mapped onto the host so that nothing outside the folder is
// reached: the Atom's bytes are never handed to the host, only names
// checked against a safe character set and matched with entries read from
// the host directory; symbolic links are invisible; and every object's real
// path is checked to lie inside the folder's real path.
#include "emulator/machine/atommc_fs.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr int HOST_NAME_CHARS = 256;   // a host entry's name, as readdir gives it
char root[MMC_HOST_PATH];
bool root_set = false;

bool safe_character(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

bool reserved_name(const char* name) {
    char base[9] = {};
    for (int i = 0; i < 8 && name[i] && name[i] != '.'; i++) base[i] = name[i];
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : devices)
        if (strcmp(base, device) == 0) return true;
    return (strncmp(base, "COM", 3) == 0 || strncmp(base, "LPT", 3) == 0) && base[3] >= '1' && base[3] <= '9' &&
           base[4] == '\0';
}

// The host entry of `dir_host` whose name is the 8.3 name `name`: a file or
// a directory, no link; of several that differ only in case, the first in
// byte order.  False when there is none.
bool find_entry(const char* dir_host, const char* name, char* host_name, bool* is_dir) {
    DIR* dir = opendir(dir_host);
    if (!dir) return false;
    bool found = false;
    while (struct dirent* entry = readdir(dir)) {
        char canonical[MMC_NAME_CHARS];
        int length = static_cast<int>(strlen(entry->d_name));
        if (!mmc_valid_name(entry->d_name, length, canonical) || strcmp(canonical, name) != 0) continue;
        if (found && strcmp(entry->d_name, host_name) >= 0) continue;
        char full[MMC_HOST_PATH];
        if (snprintf(full, sizeof full, "%s/%s", dir_host, entry->d_name) >= static_cast<int>(sizeof full)) continue;
        struct stat info;
        if (lstat(full, &info) != 0 || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) continue;
        found = true;
        snprintf(host_name, HOST_NAME_CHARS, "%s", entry->d_name);
        *is_dir = S_ISDIR(info.st_mode);
    }
    closedir(dir);
    return found;
}

bool join(char* out, int size, const char* dir, const char* name) {
    return snprintf(out, size, "%s/%s", dir, name) < size;
}
}  // namespace

bool mmc_fs_set_root(const char* folder) {
    root_set = false;
    char real[PATH_MAX];
    struct stat info;
    if (!realpath(folder, real) || stat(real, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (strlen(real) >= sizeof root) return false;
    snprintf(root, sizeof root, "%s", real);
    root_set = true;
    return true;
}

bool mmc_fs_has_root() { return root_set; }
const char* mmc_fs_root() { return root; }

bool mmc_valid_name(const char* part, int length, char* out) {
    // "A." is "A"; a dot must have a name before it.
    if (length > 0 && part[length - 1] == '.') length--;
    if (length == 0) return false;
    int base = 0, extension = 0, at = 0;
    bool dot = false;
    for (int i = 0; i < length; i++) {
        char c = part[i];
        if (c == '.') {
            if (dot || base == 0) return false;
            dot = true;
            out[at++] = '.';
            continue;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!safe_character(c)) return false;
        if (dot ? ++extension > 3 : ++base > 8) return false;
        out[at++] = c;
    }
    out[at] = '\0';
    return !reserved_name(out);
}

bool mmc_directory_host_path(const MmcDirectory& dir, char* host, int size) {
    if (!root_set || snprintf(host, size, "%s", root) >= size) return false;
    for (int i = 0; i < dir.depth; i++) {
        char host_name[HOST_NAME_CHARS];
        bool is_dir = false;
        if (!find_entry(host, dir.part[i], host_name, &is_dir) || !is_dir) return false;
        size_t used = strlen(host);
        if (!join(host + used, size - static_cast<int>(used), "", host_name)) return false;
    }
    return mmc_inside_root(host);
}

bool mmc_inside_root(const char* host) {
    if (!root_set) return false;
    struct stat info;
    char real[PATH_MAX];
    if (lstat(host, &info) == 0) {
        if (S_ISLNK(info.st_mode) || !realpath(host, real)) return false;
    } else {
        // Not there yet: its directory must be inside, and the name a plain one.
        const char* slash = strrchr(host, '/');
        if (!slash || strchr(slash + 1, '.') == slash + 1) return false;
        char parent[MMC_HOST_PATH];
        snprintf(parent, sizeof parent, "%.*s", static_cast<int>(slash - host), host);
        if (!realpath(parent, real)) return false;
    }
    size_t length = strlen(root);
    return strncmp(real, root, length) == 0 && (real[length] == '\0' || real[length] == '/');
}

uint8_t mmc_resolve(const char* text, const MmcDirectory& cwd, MmcPath& path) {
    path = {};
    const char* s = text;
    while (*s == ' ') s++;
    int length = 0;
    while (static_cast<uint8_t>(s[length]) > 0x20) length++;
    if (length >= 2 && s[0] >= '0' && s[0] <= '9' && s[1] == ':') {
        if (s[0] != '0') return MMC_INVALID_DRIVE;
        s += 2;
        length -= 2;
    }
    path.dir = cwd;
    if (length > 0 && (s[0] == '/' || s[0] == '\\')) {
        path.dir.depth = 0;
        s++;
        length--;
    }
    if (length == 0) {
        path.empty = path.exists = path.is_dir = true;
        return mmc_directory_host_path(path.dir, path.host, sizeof path.host) ? MMC_OK : MMC_NO_PATH;
    }
    int start = 0;
    while (start <= length) {
        int end = start;
        while (end < length && s[end] != '/' && s[end] != '\\') end++;
        bool last = end >= length;
        const char* part = s + start;
        int part_length = end - start;
        if (part_length == 0) return MMC_INVALID_NAME;
        if (part[0] == '.') {
            bool one = part_length == 1, two = part_length == 2 && part[1] == '.';
            if (!one && !two) return MMC_INVALID_NAME;
            // The root holds no "." or "..".
            if (path.dir.depth == 0) return last ? MMC_NOT_FOUND : MMC_NO_PATH;
            if (two) path.dir.depth--;
            if (last) {
                // The object is the directory reached; its parent is `dir`.
                path.dot = path.exists = path.is_dir = true;
                if (!mmc_directory_host_path(path.dir, path.host, sizeof path.host)) return MMC_NO_PATH;
                if (path.dir.depth > 0) {
                    snprintf(path.name, sizeof path.name, "%s", path.dir.part[path.dir.depth - 1]);
                    path.dir.depth--;
                } else {
                    path.empty = true;   // back at the root: the start directory of nothing
                }
                return MMC_OK;
            }
            start = end + 1;
            continue;
        }
        char name[MMC_NAME_CHARS];
        if (part_length >= MMC_NAME_CHARS + 1 || !mmc_valid_name(part, part_length, name)) return MMC_INVALID_NAME;
        char dir_host[MMC_HOST_PATH];
        if (!mmc_directory_host_path(path.dir, dir_host, sizeof dir_host)) return MMC_NO_PATH;
        char host_name[HOST_NAME_CHARS];
        bool is_dir = false;
        bool found = find_entry(dir_host, name, host_name, &is_dir);
        if (!last) {
            if (!found || !is_dir || path.dir.depth == MMC_PATH_DEPTH) return MMC_NO_PATH;
            snprintf(path.dir.part[path.dir.depth++], MMC_NAME_CHARS, "%s", name);
            start = end + 1;
            continue;
        }
        snprintf(path.name, sizeof path.name, "%s", name);
        path.exists = found;
        path.is_dir = found && is_dir;
        if (!join(path.host, sizeof path.host, dir_host, found ? host_name : name)) return MMC_INVALID_NAME;
        struct stat info;
        if (!found && lstat(path.host, &info) == 0) {
            path.blocked = true;   // not to be created: the name is taken on the host
            return MMC_OK;
        }
        if (!mmc_inside_root(path.host)) return MMC_DENIED;
        return MMC_OK;
    }
    return MMC_INVALID_NAME;
}

bool mmc_match(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') return mmc_match(pattern + 1, name) || (*name && mmc_match(pattern, name + 1));
    if (*name == '\0') return false;
    return (*pattern == '?' || *pattern == *name) && mmc_match(pattern + 1, name + 1);
}

bool mmc_list(const MmcDirectory& dir, MmcListing& listing) {
    listing.count = listing.next = 0;
    char host[MMC_HOST_PATH];
    if (!mmc_directory_host_path(dir, host, sizeof host)) return false;
    if (dir.depth > 0) {
        listing.entry[listing.count++] = {".", 0x10, 0};
        listing.entry[listing.count++] = {"..", 0x10, 0};
    }
    int first = listing.count;
    DIR* handle = opendir(host);
    if (!handle) return false;
    while (struct dirent* entry = readdir(handle)) {
        if (listing.count == MMC_LIST_ENTRIES) break;
        MmcEntry item{};
        if (!mmc_valid_name(entry->d_name, static_cast<int>(strlen(entry->d_name)), item.name)) continue;
        char full[MMC_HOST_PATH];
        struct stat info;
        if (!join(full, sizeof full, host, entry->d_name) || lstat(full, &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) item.attribute = 0x10;
        else if (S_ISREG(info.st_mode)) item.attribute = 0x20;
        else continue;   // links, devices, sockets: not on the card
        if (!(info.st_mode & S_IWUSR)) item.attribute |= 0x01;
        item.size = item.attribute & 0x10 ? 0 : static_cast<uint32_t>(std::min<off_t>(info.st_size, 0xFFFFFFFF));
        bool twin = false;   // the same 8.3 name in another case: listed once
        for (int i = first; i < listing.count; i++) twin = twin || strcmp(listing.entry[i].name, item.name) == 0;
        if (!twin) listing.entry[listing.count++] = item;
    }
    closedir(handle);
    std::sort(listing.entry + first, listing.entry + listing.count,
              [](const MmcEntry& a, const MmcEntry& b) { return strcmp(a.name, b.name) < 0; });
    return true;
}
