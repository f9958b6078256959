// The labelled profiles of VANDOR.INI: find one section and carry out its
// key lines in order, each at once, on the same memory and settings as
// the command line.
#include "emulator/frontend/profiles.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "dosnames/dos_names.h"
#include "dosnames/dos_text.h"
#include "dosnames/whole_file.h"
#include "emulator/frontend/autostart.h"
#include "emulator/frontend/card_folder.h"
#include "emulator/frontend/disk_attach.h"
#include "emulator/frontend/tape_attach.h"
#include "emulator/frontend/machine_choice.h"
#include "emulator/frontend/messages.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/console.h"
#include "emulator/pc/typing.h"
#include "emulator/state/input_files.h"
#include "emulator/state/settings.h"

namespace {
// Reads the profile file line by line: load_profile looks for the bracketed label, then passes the
// lines below it to key_line, which splits key from value, and carry_out, which acts at once.
// Order in the file therefore matters: an address or ROM line governs the LOADBIN lines after it,
// through the ProfileState that lives for one load_profile call. Other results go straight into
// settings, the key map or the Atom's memory.
const char PROFILES_FILE[] = "VANDOR.INI";

enum ProfileKey { KEY_ADDRESS, KEY_ALTBOOT, KEY_LOADBIN, KEY_LOADHEX, KEY_KEYBOARD,
                  KEY_PRINTER, KEY_ROM, KEY_MODE, KEY_MACHINE, KEY_LOADATM, KEY_RUNATM,
                  KEY_DISK0, KEY_DISK1, KEY_DISK0RO, KEY_DISK1RO, KEY_TYPE, KEY_MMC, KEY_MMCCONFIG,
                  KEY_SYMBOLS, KEY_TAPE, KEY_TAPESAVE, KEY_FASTTAPE, KEY_UNKNOWN };

struct KeyName { const char* name; ProfileKey key; };
const KeyName key_names[] = {
    {"ADDRESS", KEY_ADDRESS}, {"ADRES", KEY_ADDRESS}, {"ALTBOOT", KEY_ALTBOOT},
    {"LOADBIN", KEY_LOADBIN}, {"LAADBIN", KEY_LOADBIN},
    {"LOADHEX", KEY_LOADHEX}, {"LAADHEX", KEY_LOADHEX},
    {"KEYBOARD", KEY_KEYBOARD}, {"TOETSENBORD", KEY_KEYBOARD},
    {"PRINTER", KEY_PRINTER}, {"SPOOL", KEY_PRINTER},
    {"SCHAKEL", KEY_ROM}, {"ROM", KEY_ROM}, {"SWITCH", KEY_ROM},
    {"MODE", KEY_MODE}, {"RUNMODE", KEY_MODE},
    {"MACHINE", KEY_MACHINE},
    {"LOADATM", KEY_LOADATM}, {"RUNATM", KEY_RUNATM},
    {"DISK0", KEY_DISK0}, {"DISK1", KEY_DISK1}, {"DISK0RO", KEY_DISK0RO}, {"DISK1RO", KEY_DISK1RO},
    {"TYPE", KEY_TYPE},
    {"MMC", KEY_MMC}, {"MMCCONFIG", KEY_MMCCONFIG},
    {"SYMBOLS", KEY_SYMBOLS},
    {"TAPE", KEY_TAPE}, {"TAPESAVE", KEY_TAPESAVE}, {"FASTTAPE", KEY_FASTTAPE},
};

struct ProfileState {
    uint16_t load_address = 0x2900;   // for a LOADBIN before any address line
    // The bank a ROM line selects when its value is not a number and no earlier line gave one.
    uint16_t bank = 7;
};

// One line as DOS's text mode reads it: without its line end (CR LF or
// LF), Ctrl-Z ending the file; a last line without a line end counts.
// No key needs more than a file name; the rest of a longer line is read
// and dropped, so that a line of gigabytes takes no memory.
constexpr size_t PROFILE_LINE_LIMIT = 4096;

bool read_line(FILE* file, std::string& line) {
    char buffer[PROFILE_LINE_LIMIT + 1];
    int length = dos_read_line(file, buffer, int(PROFILE_LINE_LIMIT));
    line.assign(buffer, length < 0 ? 0 : size_t(length));
    return length >= 0;
}

std::string upper(const std::string& text) {
    std::string result = text;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // characters above 7F can be.
    for (char& c : result) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return result;
}

// Where the profiles file of this lookup was found: empty for the current
// directory's, else the directory of the file (ending in '/'), against which
// the file's relative names are taken.
std::string profiles_directory;
std::string profiles_name = PROFILES_FILE;

// The user's file: $XDG_CONFIG_HOME/vandor/VANDOR.INI, ~/.config without it
// (a relative XDG_CONFIG_HOME is ignored, as the XDG rules say).
std::string user_profiles_directory() {
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/vandor/";
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/vandor/";
    return "";
}

// The installed system file, found from the program's own place so that
// an installed tree may be moved (VANDOR_DATA_FROM_BIN is set by the build).
std::string system_profiles_directory() {
#ifdef VANDOR_DATA_FROM_BIN
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return "";
    std::string path(program, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + VANDOR_DATA_FROM_BIN "/";
#else
    return "";
#endif
}

FILE* open_candidate(const std::string& path, bool report, const std::string& shown) {
    FILE* file = regular_fopen(path.c_str(), "rb");
    if (!file) {
        int cause = errno;
        if (report && (cause == EINVAL || cause == EISDIR)) fatal_error(1, "\n%s is not a regular file\n\n", shown.c_str());
        if (report && cause != ENOENT) fatal_error(1, "\nCan't read %s: %s\n\n", shown.c_str(), strerror(cause));
        errno = cause;
    }
    return file;
}

// VANDOR.INI as read by every lookup: the current directory's, else the
// user's, else the installed one.  It is the profiles file for the whole
// run, and only a regular file (a directory or /dev/zero is refused).  Null
// with errno ENOENT when there is none, which lookups take as no label.
FILE* open_profiles(bool report) {
    char resolved[4096];
    dos_resolve_name(PROFILES_FILE, resolved, sizeof resolved);
    profiles_directory.clear();
    profiles_name = PROFILES_FILE;
    FILE* file = open_candidate(resolved, report, PROFILES_FILE);
    for (const std::string& directory : {user_profiles_directory(), system_profiles_directory()}) {
        if (file || errno != ENOENT || directory.empty()) break;
        profiles_name = directory + PROFILES_FILE;
        file = open_candidate(profiles_name, report, profiles_name);
        if (file) profiles_directory = directory;
    }
    if (!file) {
        int cause = errno;
        profiles_name = PROFILES_FILE;
        errno = cause;
        return nullptr;
    }
    input_files_note_stream(file, "profiles file", INPUT_KEPT);
    return file;
}

// A file named in a profiles file outside the current directory is taken
// relative to that file; absolute names (also DOS's "\...") stay as written.
std::string profile_file_name(const std::string& name) {
    if (profiles_directory.empty() || name.empty() || name[0] == '/' || name[0] == '\\') return name;
    return profiles_directory + name;
}

ProfileKey find_key(const std::string& key) {
    for (const KeyName& entry : key_names)
        if (key == entry.name) return entry.key;
    return KEY_UNKNOWN;
}

// TYPE: the file's text is typed into the Atom once it waits at its
// prompt, as --type does; a regular file of at most 1 MB.
constexpr size_t TYPED_MOST_BYTES = 1 << 20;
void type_file(const char* name) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    FILE* file = regular_fopen(resolved, "rb");
    if (file) input_files_note_stream(file, "typed file", INPUT_AT_START);
    std::string text;
    bool failed = !file;
    if (file) {
        char block[4096];
        size_t got;
        while ((got = fread(block, 1, sizeof block, file)) > 0 && text.size() <= TYPED_MOST_BYTES)
            text.append(block, got);
        failed = ferror(file) || text.size() > TYPED_MOST_BYTES;
        if (!ferror(file) && failed) errno = EFBIG;
        fclose(file);
    }
    if (failed) {
        const char* cause = errno == EINVAL || errno == EISDIR ? "not a regular file" : strerror(errno);
        console_printf("\a*** Can't read %s: %s ***\a\r\n", name, cause);
        host_error("cannot read %s: %s\n", name, cause);
        return;
    }
    typing_queue_text(text.data(), text.size());
}

void carry_out(ProfileKey key, const std::string& value, ProfileState& state) {
    unsigned number;
    int decimal;
    switch (key) {
    case KEY_ADDRESS:
        if (sscanf(value.c_str(), "%x", &number) == 1) state.load_address = static_cast<uint16_t>(number);
        break;
    case KEY_ALTBOOT:
        if (sscanf(value.c_str(), "%x", &number) == 1) settings.alt_boot_address = static_cast<uint16_t>(number);
        if (show_load_messages())
            console_printf("Alternate Boot Address = %04X\r\n", settings.alt_boot_address);
        break;
    case KEY_LOADBIN:
        // A missing image loads nothing and says so only with -m: the
        // default profiles name the Atom's ROMs, which a new tree lacks.
        if (!load_binary(profile_file_name(value).c_str(), state.load_address) && !load_error_missing) host_error("%s\n", load_error);
        break;
    case KEY_LOADHEX:
        if (!load_intel_hex(profile_file_name(value).c_str())) host_error("%s\n", load_error);
        break;
    case KEY_LOADATM:
    case KEY_RUNATM:
        if (!autostart_add(profile_file_name(value).c_str(), key == KEY_RUNATM || autostart.run_option)) host_error("%s\n", load_error);
        break;
    case KEY_DISK0:
    case KEY_DISK1:
    case KEY_DISK0RO:
    case KEY_DISK1RO: {
        int drive = key == KEY_DISK1 || key == KEY_DISK1RO;
        if (!disk_attach(drive, profile_file_name(value).c_str(), key == KEY_DISK0RO || key == KEY_DISK1RO)) {
            console_printf("\a*** %s ***\a\r\n", load_error);
            host_error("%s\n", load_error);
        }
        break;
    }
    case KEY_MMC:
    case KEY_MMCCONFIG:
        if (!(key == KEY_MMC ? card_folder_set(profile_file_name(value).c_str()) : card_folder_config(value.c_str()))) {
            console_printf("\a*** %s ***\a\r\n", load_error);
            host_error("%s\n", load_error);
        }
        break;
    case KEY_TAPE:
    case KEY_TAPESAVE:
        if (!(key == KEY_TAPE ? tape_attach(value.c_str()) : tape_record(value.c_str()))) {
            console_printf("\a*** %s ***\a\r\n", load_error);
            host_error("%s\n", load_error);
        }
        break;
    case KEY_FASTTAPE:
        tape_fast(value != "0");
        break;
    case KEY_KEYBOARD:
        load_key_map(profile_file_name(value).c_str());
        break;
    case KEY_TYPE:
        type_file(profile_file_name(value).c_str());
        break;
    case KEY_PRINTER: {
        const std::string printer = value.empty() ? value : profile_file_name(value);
        if (printer.size() >= sizeof settings.printer_name) {
            start_warning("Printer name too long (max %d characters): %s\n",
                         static_cast<int>(sizeof settings.printer_name) - 1, printer.c_str());
            break;
        }
        settings.printer_enabled = 1;
        snprintf(settings.printer_name, sizeof settings.printer_name, "%s", printer.c_str());
        break;
    }
    case KEY_ROM:
        state.load_address = 0xA000;
        if (sscanf(value.c_str(), "%d", &decimal) == 1) state.bank = static_cast<uint16_t>(decimal);
        write_byte(0xBFFF, static_cast<uint8_t>(state.bank));
        if (show_load_messages()) console_printf("Eprom selected : %d\r\n", state.bank);
        break;
    case KEY_MODE: {
        char first = static_cast<char>(toupper(static_cast<unsigned char>(value.empty() ? 0 : value[0])));
#if VANDOR_BUILD == 8
        if (first == 'M') settings.run_mode = 0;
        if (first == 'F' || first == 'R') settings.run_mode = 1;
#else
        if (first == 'D' || first == 'Y') settings.verbose = 1;
#endif
        break;
    }
    case KEY_SYMBOLS: {
        char error[300];
        if (!symbols_load(profile_file_name(value).c_str(), error, sizeof error)) start_warning("Symbols not loaded: %s\n", error);
        break;
    }
    case KEY_MACHINE:   // settled before anything is loaded: profile_machine_model
    case KEY_UNKNOWN:
        break;
    }
}

// A key line: the key up to a space, "=" or the end, spaces, "=", spaces,
// and the value to the end of the line (trailing blanks included).
bool split_key_line(const std::string& line, std::string& key, std::string& value) {
    size_t at = 0;
    while (at < line.size() && line[at] == ' ') at++;
    size_t key_start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '=') at++;
    key = upper(line.substr(key_start, at - key_start));
    while (at < line.size() && line[at] == ' ') at++;
    if (key.empty() || at >= line.size() || line[at] != '=') return false;
    at++;
    while (at < line.size() && line[at] == ' ') at++;
    value = line.substr(at);
    return true;
}

// A key line: the key up to a space, "=" or the end, spaces, "=", spaces,
// and the value to the end of the line (trailing blanks included).
void key_line(const std::string& line, ProfileState& state) {
    size_t at = 0;
    while (at < line.size() && line[at] == ' ') at++;
    size_t key_start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '=') at++;
    std::string key = upper(line.substr(key_start, at - key_start));
    // Blank lines end here, without a warning.
    if (key.empty()) return;
    ProfileKey known = find_key(key);
    if (known == KEY_UNKNOWN) {
        start_warning("Unknown parameter : %s\n", line.c_str());
        return;
    }
    while (at < line.size() && line[at] == ' ') at++;
    // A known key without "=" is ignored silently. The length test must come first, as the scan
    // may have stopped at the end of the line.
    if (at >= line.size() || line[at] != '=') return;
    at++;
    while (at < line.size() && line[at] == ' ') at++;
    carry_out(known, line.substr(at), state);
}
}  // namespace

bool profile_label_exists(const char* label) {
    FILE* file = open_profiles(true);
    if (!file) return false;
    std::string bracketed = upper(std::string("[") + label + "]");
    std::string line;
    bool found = false;
    while (!found && read_line(file, line)) found = upper(line).compare(0, bracketed.size(), bracketed) == 0;
    fclose(file);
    return found;
}

bool profile_machine_model(const char* label, MachineModel* model) {
    FILE* file = open_profiles(true);
    if (!file) return false;
    std::string bracketed = upper(std::string("[") + label + "]");
    bool found = false, given = false;
    std::string line, key, value;
    while (read_line(file, line)) {
        if (!found) {
            found = upper(line).compare(0, bracketed.size(), bracketed) == 0;
            continue;
        }
        if (!line.empty() && line[0] == '[') break;
        if (line.empty() || line[0] == ';' || !split_key_line(line, key, value) || key != "MACHINE") continue;
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (machine_model_named(value.c_str(), model)) given = true;
        else start_warning("Unknown machine : %s (atom or classic)\n", value.c_str());
    }
    fclose(file);
    return given;
}

namespace {
std::mutex label_lock;
std::string applied_label;
}  // namespace

std::string profile_label() {
    std::lock_guard<std::mutex> guard(label_lock);
    return applied_label;
}

uint16_t load_profile(const char* label) {
    FILE* file = open_profiles(true);
    if (!file) fatal_error(1, "\nCan't open %s\n\n", PROFILES_FILE);
    std::string bracketed = upper(std::string("[") + label + "]");
    uint16_t result = 0;
    bool found = false;
    ProfileState state;
    std::string line;
    while (read_line(file, line)) {
        if (!found) {
            found = upper(line).compare(0, bracketed.size(), bracketed) == 0;
            continue;
        }
        result = 1;
        if (!line.empty() && line[0] == '[') break;
        if (!line.empty() && line[0] == ';') continue;
        key_line(line, state);
    }
    fclose(file);
    if (!found) fatal_error(1, "Label %s not found\n", bracketed.c_str());
    {
        std::lock_guard<std::mutex> guard(label_lock);
        applied_label = upper(label);
    }
    return result;
}
