// Intel hex records and raw memory images into the Atom's memory.  Every
// byte goes through memory_load_byte, so loads reach the selected EPROM bank
// and the screen as a program's own stores would, and fill the ROM areas
// that the atom model's processor cannot write.  The screen messages are the
// ones DOS users knew; load_error says the same for the real error stream.
#include "emulator/loaders/loaders.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "dosnames/dos_names.h"
#include "dosnames/dos_text.h"
#include "dosnames/whole_file.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/state/input_files.h"
#include "emulator/state/settings.h"

char load_error[LOAD_ERROR_CHARS];
bool load_error_missing = false;

namespace {
// The longest record: ":", count, address, type, 255 data bytes, checksum.
constexpr int RECORD_CHARS = 1 + 2 + 4 + 2 + 2 * 255 + 2;
// The line buffer holds one more character than that, so that a longer
// line is known as one; the rest of such a line is read and dropped.
constexpr int RECORD_BUFFER = RECORD_CHARS + 3;

// One record line (dos_read_line), the rest of the buffer zero: a short
// line's missing fields read as zeros.  Answers the line's length (more
// than RECORD_CHARS for any longer line), -1 at the end of the file.
int read_record(FILE* file, char* line) {
    memset(line, 0, RECORD_BUFFER);
    return dos_read_line(file, line, RECORD_CHARS + 2);
}

uint8_t hex_digit(uint8_t character) {
    // Lower-case letters are hexadecimal digits too; records from many
    // tools use them.  Every other character keeps the old arithmetic.
    if (character >= 'a' && character <= 'f') return static_cast<uint8_t>(character - 'a' + 10);
    uint8_t digit = static_cast<uint8_t>(character - '0');
    if (digit > 9) digit = static_cast<uint8_t>(digit - 7);
    return digit;
}

// What is wrong with the record's form, or null: hexadecimal digits after
// the colon, exactly as many as its count asks for (blanks may follow).
const char* record_fault(const char* line, int length) {
    int end = length;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) end--;
    if (length > RECORD_CHARS) return "longer than a record of 255 data bytes";
    for (int i = 1; i < end; i++)
        if (!isxdigit(static_cast<unsigned char>(line[i]))) return "a character that is not a hexadecimal digit";
    if (end < 11) return "shorter than a record";
    int count = hex_pair_value(line, 1);
    if (end != 11 + 2 * count) return end < 11 + 2 * count ? "shorter than its count says" : "longer than its count says";
    return nullptr;
}

// Why a name that dos_file_exists refused cannot be loaded: it does not
// exist, or it is something other than a file (a directory).
void set_missing_error(const char* name) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    struct stat info;
    errno = stat(resolved, &info) == 0 && S_ISDIR(info.st_mode) ? EISDIR : ENOENT;
    set_load_error(name, nullptr);
}

// A program or hex file is a regular file: /dev/zero or a FIFO would be
// read for ever (or waited on), a directory reads as nothing.
FILE* open_program_file(const char* name, const char* mode) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    FILE* file = regular_fopen(resolved, mode);
    if (!file && (errno == EISDIR || errno == EINVAL)) {
        set_load_error(name, "is not a regular file");
        errno = EINVAL;
    } else if (!file) {
        set_load_error(name, nullptr);
    }
    return file;
}

void set_record_error(const char* name, int record, const char* cause) {
    snprintf(load_error, sizeof load_error, "%s: record %d: %s", name, record, cause);
    load_error_missing = false;
}
}  // namespace

void set_load_error(const char* name, const char* cause) {
    load_error_missing = cause == nullptr && errno == ENOENT;
    snprintf(load_error, sizeof load_error, "%s: %s", name, cause ? cause : strerror(errno));
}

uint8_t hex_pair_value(const char* text, int index) {
    uint8_t high = hex_digit(static_cast<uint8_t>(text[index]));
    uint8_t low = hex_digit(static_cast<uint8_t>(text[index + 1]));
    return static_cast<uint8_t>(16 * high + low);
}

bool load_intel_hex(const char* name) {
    uint16_t record = 0;
    uint16_t loaded = 0;
    bool good = true;
    if (show_load_messages()) console_printf("Load '%s' : ", name);
    if (!dos_file_exists(name)) {
        set_missing_error(name);
        console_printf("\a*** File not found : '%s' ***\a\r\n", name);
        return false;
    }
    FILE* file = open_program_file(name, "r");
    if (file) input_files_note_stream(file, "Intel hex file", INPUT_AT_START);
    if (!file) {
        console_printf("\a*** Can't open file : '%s' ***\a\r\n", name);
        return false;
    }
    char line[RECORD_BUFFER];
    int length;
    while ((length = read_record(file, line)) >= 0) {
        record++;
        const char* fault = line[0] == ':' ? record_fault(line, length) : "does not begin with ':'";
        if (fault) {
            set_record_error(name, record, fault);
            console_printf("Read out of sync in record : %d\r\n", record);
            good = false;
            break;
        }
        uint8_t count = hex_pair_value(line, 1);
        if (count == 0) break;
        uint8_t high = hex_pair_value(line, 3);
        uint8_t low = hex_pair_value(line, 5);
        uint16_t address = static_cast<uint16_t>(high * 256 + low);
        uint8_t sum = static_cast<uint8_t>(count + high + low);
        uint8_t type = hex_pair_value(line, 7);
        if (type == 1) break;
        if (type != 0) continue;
        for (int i = 0; i < count; i++) {
            uint8_t value = hex_pair_value(line, 9 + 2 * i);
            memory_load_byte(address, value);
            address = static_cast<uint16_t>(address + 1);
            loaded++;
            sum = static_cast<uint8_t>(sum + value);
        }
        uint8_t check = static_cast<uint8_t>(sum + hex_pair_value(line, 9 + 2 * count));
        if (check != 0) {
            console_printf(">> Checksum Error %02X in record %d\r\n", check, record);
            // The record's bytes stay and loading goes on, as before; the
            // first bad record is the one reported.
            if (good) set_record_error(name, record, "checksum error");
            good = false;
        }
    }
    if (ferror(file)) {
        set_load_error(name, nullptr);
        good = false;
    }
    if (show_load_messages()) console_printf("Loaded (%u bytes)\r\n", static_cast<unsigned>(loaded));
    fclose(file);
    return good;
}

bool load_binary(const char* name, uint16_t address) {
    if (show_load_messages()) console_printf("Load '%s' : ", name);
    if (!dos_file_exists(name)) {
        set_missing_error(name);
        return false;
    }
    FILE* file = open_program_file(name, "rb");
    if (file) input_files_note_stream(file, "binary file", INPUT_AT_START);
    if (!file) {
        console_printf("Can't open file \r\n");
        return false;
    }
    uint32_t count = 0;
    uint16_t next = address;
    int c;
    while ((c = fgetc(file)) != EOF) {
        memory_load_byte(next, static_cast<uint8_t>(c));
        next = static_cast<uint16_t>(next + 1);
        count++;
    }
    bool good = !ferror(file);
    if (!good) set_load_error(name, nullptr);
    fclose(file);
    if (show_load_messages())
        console_printf("Loaded (%lu bytes) at address %04X\r\n", static_cast<unsigned long>(count), address);
    return good;
}
