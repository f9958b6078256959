// File I/O menu choices 2 to 4: an Atom program (the bytes from a start to
// an end address, nothing else) read from or written to a DOS file, and an
// Intel hex file handed to its loader.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosnames/dos_names.h"
#include "dosnames/whole_file.h"
#include "emulator/frontend/menus.h"
#include "emulator/frontend/messages.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/state/input_files.h"

namespace {

constexpr int KEY_ESC = 0x1B;
constexpr int ADDRESS_LIMIT = 5;   // four digits and the NUL
const char* const LOAD_INDENT = "                   ";
const char* const SAVE_INDENT = "               ";

// The program area as the Atom's BASIC keeps it.
uint16_t atom_basis() { return static_cast<uint16_t>(read_byte(0x0012) * 256); }
uint16_t atom_top() { return static_cast<uint16_t>(read_byte(0x000D) + 256 * read_byte(0x000E)); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Up to four hexadecimal digits.  Input without a leading digit counts as
// empty: vandor then takes `fallback` and shows it, vandor8 insists on an
// address.  False when the user cancelled.
bool read_address(uint16_t fallback, uint16_t& address) {
    int length = ADDRESS_LIMIT;
    if (input_line(file_name_buffer, length) == KEY_ESC) return false;
    if (hex_digit(file_name_buffer[0]) < 0) {
#if VANDOR_BUILD == 8
        (void)fallback;
        return false;
#else
        address = fallback;
        console_printf("%04X", address);
        return true;
#endif
    }
    unsigned value = 0;
    for (const char* c = file_name_buffer; hex_digit(*c) >= 0; c++) value = value * 16 + hex_digit(*c);
    address = static_cast<uint16_t>(value);
    return true;
}

// Reads a file name into file_name_buffer; false when the dialog should end.
// An empty name ends it too, unless vandor is to offer the picker for it.
bool read_file_name(bool picker_on_empty) {
    int length = FILE_NAME_BUFFER_CHARS;
    if (input_line(file_name_buffer, length) == KEY_ESC) return false;
#if VANDOR_BUILD == 8
    (void)picker_on_empty;
    return length > 0;
#else
    if (length == 0 && !picker_on_empty) return false;
    return true;
#endif
}

#if VANDOR_BUILD != 8
bool pick_if_wanted() {
    if (file_name_buffer[0] != '\0' && !name_has_wildcard(file_name_buffer)) return true;
    return pick_file_keeping_screen(file_name_buffer) != 2;
}
#endif

// Linux opens a directory for reading and fails only at the first read;
// DOS refused it at the open, before the start address was asked.  A
// device or FIFO (/dev/zero would never end) is refused the same way.
FILE* open_for_loading(const char* name) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    FILE* file = regular_fopen(resolved, "rb");
    if (!file)
        host_error("%s: %s\n", name, errno == EISDIR || errno == EINVAL ? "is not a regular file" : strerror(errno));
    return file;
}

void show_message_and_wait(const char* indent, const char* text) {
    console_printf("\r\n\n\a%s%s", indent, text);
    wait_for_key();
}

}  // namespace

void program_load_dialog() {
    console_clear();
    uint16_t basis = atom_basis();
    draw_box_line(19, BOX_TOP_LEFT, 37, nullptr, BOX_TOP_RIGHT, "\r\n");
    draw_box_line(19, BOX_VERTICAL, 0, "   Atom bestand van DOS Disk Lezen   ", BOX_VERTICAL, "\r\n");
    draw_box_line(19, BOX_MIDDLE_LEFT, 37, nullptr, BOX_MIDDLE_RIGHT, "\r\n");
    put_repeated(' ', 19);
    console_putc(static_cast<char>(BOX_BOTTOM_LEFT));
    put_repeated(BOX_HORIZONTAL, 11);
    console_printf("< Basis : %04X >", basis);
    put_repeated(BOX_HORIZONTAL, 10);
    console_putc(static_cast<char>(BOX_BOTTOM_RIGHT));

    console_printf("\r\n\n%sBestandsnaam : ", LOAD_INDENT);
    if (!read_file_name(true)) return;
#if VANDOR_BUILD != 8
    console_printf("\r%sBestandsnaam : ", LOAD_INDENT);
    if (!pick_if_wanted()) return;
    console_printf("%s", file_name_buffer);
#endif
    FILE* file = open_for_loading(file_name_buffer);
    if (!file) {
        show_message_and_wait(LOAD_INDENT, "!!! Bestand kan niet worden geopend !!!");
        return;
    }
    char name[sizeof file_name_buffer];   // the address input reuses the buffer
    snprintf(name, sizeof name, "%s", file_name_buffer);
    console_printf("\r\n\n%sStart adres  : ", LOAD_INDENT);
    uint16_t start;
    if (!read_address(basis, start)) {
        std::fclose(file);
        return;
    }
    uint16_t address = start;
    uint8_t block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        for (size_t i = 0; i < got; i++) memory_load_byte(address++, block[i]);
    bool read_failed = std::ferror(file) != 0;
    int cause = errno;
    std::fclose(file);
    if (read_failed) {
        host_error("%s: %s\n", name, strerror(cause));
        show_message_and_wait(LOAD_INDENT, "!!! Bestand kan niet worden gelezen !!!");
        return;
    }
#if VANDOR_BUILD == 8
    console_printf("\r\n\n%sTop = %04X", LOAD_INDENT, address);
#else
    console_printf("\r\n\n%sTop = %04X   <Any key>", LOAD_INDENT, static_cast<uint16_t>(address - 1));
#endif
    wait_for_key();
}

void intel_hex_dialog() {
    console_clear();
    draw_title_box(17, "   Intel Hex bestand van DOS Disk Lezen   ", "");
    console_puts("\r\n\n                 Bestandsnaam : ");
#if VANDOR_BUILD == 8
    if (!read_file_name(false)) return;
#else
    console_puts("\r                 Bestandsnaam : ");
    if (!read_file_name(true)) return;
    if (!pick_if_wanted()) return;
    console_printf("%s", file_name_buffer);
#endif
    console_puts("\r\n\n");
    load_intel_hex(file_name_buffer);
    wait_for_key();
}

void program_save_dialog() {
    console_clear();
    uint16_t basis = atom_basis();
    uint16_t top = atom_top();
    draw_box_line(15, BOX_TOP_LEFT, 42, nullptr, BOX_TOP_RIGHT, "\a\r\n");
    draw_box_line(15, BOX_VERTICAL, 0, "   Atom bestand naar DOS Disk schrijven   ", BOX_VERTICAL,
                  "\a\r\n");
    draw_box_line(15, BOX_MIDDLE_LEFT, 42, nullptr, BOX_MIDDLE_RIGHT, "\a\r\n");
    put_repeated(' ', 15);
    console_putc(static_cast<char>(BOX_BOTTOM_LEFT));
    put_repeated(BOX_HORIZONTAL, 5);
    console_printf("< Basis : %04X >", basis);
    put_repeated(BOX_HORIZONTAL, 2);
    console_printf("< Top : %04X >", top);
    put_repeated(BOX_HORIZONTAL, 5);
    console_putc(static_cast<char>(BOX_BOTTOM_RIGHT));

    console_printf("\r\n\n%sBestandsnaam : ", SAVE_INDENT);
    if (!read_file_name(false)) return;
    if (dos_file_exists(file_name_buffer)) {
        console_printf("\r\n\n\a%s!!! Bestand bestaat al : Overschrijven (J/N) ? ", SAVE_INDENT);
        int key;
        do {
            key = read_menu_key();
            if (key == 'n' || key == 'N' || key == KEY_ESC) return;
        } while (key != 'j' && key != 'J');
    }
    // The temporary file is made now, so that an uncreatable file is
    // reported before the addresses are asked; the old file is replaced
    // only when every byte is written, so a cancelled save or a full disk
    // leaves it as it was.  A file the run still uses (VANDOR.INI, a disk
    // image, the printer output) is never saved over.
    char resolved[4096];
    dos_resolve_name(file_name_buffer, resolved, sizeof resolved);
    char name[sizeof file_name_buffer];   // the address inputs reuse the buffer
    snprintf(name, sizeof name, "%s", file_name_buffer);
    char conflict[8600];
    WholeFile out;
    if (input_files_conflict(file_name_buffer, resolved, "saved file", false, conflict, sizeof conflict)) {
        fputs(conflict, stderr);
        show_message_and_wait(SAVE_INDENT, "!!! Bestand kan niet worden aangemaakt !!!");
        return;
    }
    if (!whole_file_open(out, resolved)) {
        host_error("%s: %s\n", file_name_buffer, strerror(errno));
        show_message_and_wait(SAVE_INDENT, "!!! Bestand kan niet worden aangemaakt !!!");
        return;
    }
    uint16_t start, end;
    console_printf("\r\n\n%sStart adres  : ", SAVE_INDENT);
    if (!read_address(basis, start)) {
        whole_file_abandon(out);
        return;
    }
    console_printf("\r\n\n%sEind  adres  : ", SAVE_INDENT);
    if (!read_address(top, end)) {
        whole_file_abandon(out);
        return;
    }
    if (end <= start) {
        show_message_and_wait(SAVE_INDENT, "!!! Eind adres moet groter zijn dan Start adres !!!");
        whole_file_abandon(out);
        return;
    }
    static uint8_t block[0x10000];
    size_t count = static_cast<size_t>(end - start) + 1;
    for (size_t i = 0; i < count; i++) block[i] = read_byte(static_cast<uint16_t>(start + i));
    bool ok = std::fwrite(block, 1, count, out.file) == count;
    if (ok) {
        ok = whole_file_commit(out);
    } else {
        int cause = errno;
        whole_file_abandon(out);
        errno = cause;
    }
    if (!ok) {
        host_error("%s: %s\n", name, strerror(errno));
        show_message_and_wait(SAVE_INDENT, "!!! Bestand kan niet worden weggeschreven !!!");
        return;
    }
    console_printf("\r\n\n%sBestand is weggeschreven", SAVE_INDENT);
    wait_for_key();
}
