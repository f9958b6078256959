// DOS file names on Linux: backslashes and case-blind lookup, so that
// profiles and command lines written for DOS keep working.
#include "dosnames/dos_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

namespace {
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name equals `part` without regard to
// case, or `part` itself when there is none.
std::string match_entry(const std::string& directory, const std::string& part) {
    if (exists(directory + part)) return part;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing) return part;
    std::string found = part;
    while (dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}
}  // namespace

void dos_resolve_name(const char* name, char* resolved, size_t size) {
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!exists(path)) {
        std::string built;
        size_t start = 0;
        if (!path.empty() && path[0] == '/') {
            built = "/";
            start = 1;
        }
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (part.empty() || part == "." || part == "..")
                built += part;
            else
                built += match_entry(built, part);
            if (slash == std::string::npos) break;
            built += '/';
            start = slash + 1;
        }
        path = built;
    }
    // Cut short, the name could be another file's: too long names no file.
    if (path.size() >= size) path.clear();
    snprintf(resolved, size, "%s", path.c_str());
}

bool dos_file_exists(const char* name) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    struct stat info;
    return stat(resolved, &info) == 0 && S_ISREG(info.st_mode);
}

FILE* dos_fopen(const char* name, const char* mode) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    return fopen(resolved, mode);
}
