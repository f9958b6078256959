// .atm program files: the header checked against the file, the body put
// where it says and, on request, started.  The BASIC addresses are Atom
// BASIC's own: the text start page at 0012, TOP at 000D, the line pointer
// at 0005 with the line buffer at 0100, and C2F2, where BASIC carries out
// the line the pointer shows (what RETURN after RUN at the prompt does);
// C2CF is its prompt.
#include "emulator/frontend/atm_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "dosnames/dos_names.h"
#include "dosnames/whole_file.h"
#include "emulator/cpu/cpu.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/memory.h"
#include "emulator/state/input_files.h"

namespace {
constexpr uint16_t BASIC_TEXT_PAGE = 0x0012;
constexpr uint16_t BASIC_TOP = 0x000D;
constexpr uint16_t BASIC_LINE_POINTER = 0x0005;
constexpr uint16_t LINE_BUFFER = 0x0100;
constexpr uint16_t BASIC_EXECUTE_LINE = 0xC2F2;
constexpr uint16_t BASIC_PROMPT = 0xC2CF;

uint16_t word_at(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
}  // namespace

const char* atm_parse_header(const uint8_t* bytes, size_t file_size, AtmHeader& header) {
    if (file_size < ATM_HEADER_BYTES) return "shorter than an .atm header (22 bytes)";
    for (int i = 0; i < ATM_NAME_BYTES; i++) {
        char c = static_cast<char>(bytes[i]);
        if (c == '\0') {
            header.name[i] = '\0';
            break;
        }
        header.name[i] = c >= 0x20 && c <= 0x7E ? c : '?';
    }
    header.name[ATM_NAME_BYTES] = '\0';
    header.load = word_at(bytes + 16);
    header.exec = word_at(bytes + 18);
    header.length = word_at(bytes + 20);
    // The Atom's own loaders read the length the header gives and ignore
    // bytes after it, so only a body shorter than that is refused.
    if (file_size - ATM_HEADER_BYTES < header.length) return "the header's length is longer than the file";
    if (static_cast<uint32_t>(header.load) + header.length > 0x10000) return "the body runs past FFFF";
    return nullptr;
}

bool atm_name(const char* name) {
    size_t length = strlen(name);
    return length > 4 && strcasecmp(name + length - 4, ".atm") == 0;
}

bool atm_read(const char* name, AtmHeader& header, uint8_t* body) {
    if (!dos_file_exists(name)) {
        errno = ENOENT;
        set_load_error(name, nullptr);
        return false;
    }
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    FILE* file = regular_fopen(resolved, "rb");   // never a FIFO's wait or a device
    if (file) input_files_note_stream(file, "atm file", INPUT_AT_START);
    if (!file) {
        set_load_error(name, errno == EISDIR || errno == EINVAL ? "is not a regular file" : nullptr);
        return false;
    }
    // One byte more than the largest file the header can describe tells
    // such a file from a longer one without reading all of a huge file.
    static uint8_t bytes[ATM_HEADER_BYTES + 0x10000 + 1];
    size_t size = fread(bytes, 1, sizeof bytes, file);
    bool failed = ferror(file) != 0;
    if (failed) set_load_error(name, nullptr);
    fclose(file);
    if (failed) return false;
    if (const char* fault = atm_parse_header(bytes, size, header)) {
        set_load_error(name, fault);
        return false;
    }
    memcpy(body, bytes + ATM_HEADER_BYTES, header.length);
    return true;
}

void atm_place(const AtmHeader& header, const uint8_t* body, bool run) {
    for (uint32_t i = 0; i < header.length; i++) memory_load_byte(static_cast<uint16_t>(header.load + i), body[i]);
    bool basic = header.exec == ATM_BASIC_EXEC;
    if (basic) {
        // BASIC's text starts on a page; TOP is the byte after the end mark.
        if ((header.load & 0xFF) == 0) write_byte(BASIC_TEXT_PAGE, static_cast<uint8_t>(header.load >> 8));
        uint16_t top = static_cast<uint16_t>(header.load + header.length);
        write_byte(BASIC_TOP, static_cast<uint8_t>(top));
        write_byte(BASIC_TOP + 1, static_cast<uint8_t>(top >> 8));
    }
    if (!run) return;
    cpu.p = static_cast<uint8_t>(cpu.p & ~FLAG_D);
    if (basic) {
        const char line[] = "RUN\r";
        for (int i = 0; i < 4; i++) write_byte(static_cast<uint16_t>(LINE_BUFFER + i), static_cast<uint8_t>(line[i]));
        write_byte(BASIC_LINE_POINTER, LINE_BUFFER & 0xFF);
        write_byte(BASIC_LINE_POINTER + 1, LINE_BUFFER >> 8);
        cpu.pc = BASIC_EXECUTE_LINE;   // it sets its own stack
        return;
    }
    cpu.sp = 0xFF;
    uint16_t back = BASIC_PROMPT - 1;
    push_byte(static_cast<uint8_t>(back >> 8));
    push_byte(static_cast<uint8_t>(back));
    cpu.pc = header.exec;
}
