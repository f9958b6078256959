// Intel hex records and raw memory images into the Atom's memory.  Every
// byte goes through write_byte, so loads reach the selected EPROM bank and
// the screen as a program's own stores would.
#include "emulator/frontend/loaders.h"

#include <cstdio>
#include <cstring>

#include "emulator/frontend/dos_files.h"
#include "emulator/frontend/messages.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"

namespace {
constexpr int RECORD_READ_CHARS = 128;   // a record line and its line end
// The longest record (count FF) has its checksum at 9 + 2 * 255; the buffer
// reaches past it so that a short line reads NULs, not stray memory.
constexpr int RECORD_BUFFER = 9 + 2 * 255 + 2 + 16;

// One read of at most RECORD_READ_CHARS characters as DOS's text mode gives
// them: CR before LF dropped, Ctrl-Z the end of the file.
bool read_record(FILE* file, char* line) {
    memset(line, 0, RECORD_BUFFER);
    int count = 0;
    while (count < RECORD_READ_CHARS) {
        int c = fgetc(file);
        if (c == 0x1A) fseek(file, 0, SEEK_END);   // nothing after it is read
        if (c == EOF || c == 0x1A) break;
        if (c == '\r') {
            int next = fgetc(file);
            if (next == '\n') c = '\n';
            else if (next != EOF) ungetc(next, file);
        }
        line[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return count > 0;
}

uint8_t hex_digit(uint8_t character) {
    // Lower-case letters are hexadecimal digits too; records from many
    // tools use them.  Every other character keeps the old arithmetic.
    if (character >= 'a' && character <= 'f') return static_cast<uint8_t>(character - 'a' + 10);
    uint8_t digit = static_cast<uint8_t>(character - '0');
    if (digit > 9) digit = static_cast<uint8_t>(digit - 7);
    return digit;
}
}  // namespace

uint8_t hex_pair_value(const char* text, int index) {
    uint8_t high = hex_digit(static_cast<uint8_t>(text[index]));
    uint8_t low = hex_digit(static_cast<uint8_t>(text[index + 1]));
    return static_cast<uint8_t>(16 * high + low);
}

void load_intel_hex(const char* name) {
    uint16_t record = 0;
    uint16_t loaded = 0;
    if (show_load_messages()) console_printf("Load '%s' : ", name);
    if (!dos_file_exists(name)) {
        console_printf("\a*** File not found : '%s' ***\a\r\n", name);
        return;
    }
    FILE* file = dos_fopen(name, "r");
    if (!file) {
        console_printf("\a*** Can't open file : '%s' ***\a\r\n", name);
        return;
    }
    char line[RECORD_BUFFER];
    while (read_record(file, line)) {
        record++;
        if (line[0] != ':') {
            console_printf("Read out of sync in record : %d\r\n", record);
            fclose(file);
            return;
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
            write_byte(address, value);
            address = static_cast<uint16_t>(address + 1);
            loaded++;
            sum = static_cast<uint8_t>(sum + value);
        }
        uint8_t check = static_cast<uint8_t>(sum + hex_pair_value(line, 9 + 2 * count));
        if (check != 0) console_printf(">> Checksum Error %02X in record %d\r\n", check, record);
    }
    if (show_load_messages()) console_printf("Loaded (%u bytes)\r\n", static_cast<unsigned>(loaded));
    fclose(file);
}

void load_binary(const char* name, uint16_t address) {
    if (show_load_messages()) console_printf("Load '%s' : ", name);
    if (!dos_file_exists(name)) return;
    FILE* file = dos_fopen(name, "rb");
    if (!file) {
        console_printf("Can't open file \r\n");
        return;
    }
    uint32_t count = 0;
    uint16_t next = address;
    int c;
    while ((c = fgetc(file)) != EOF) {
        write_byte(next, static_cast<uint8_t>(c));
        next = static_cast<uint16_t>(next + 1);
        count++;
    }
    fclose(file);
    if (show_load_messages())
        console_printf("Loaded (%lu bytes) at address %04X\r\n", static_cast<unsigned long>(count), address);
}
