// File I/O menu choice 1: bind a disk image file to drive 0 or 1, make a
// new empty image, or leave the drive without one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosnames/dos_names.h"
#include "emulator/frontend/menus.h"
#include "emulator/frontend/messages.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/state/input_files.h"

namespace {

constexpr int KEY_ESC = 0x1B;
constexpr long NEW_IMAGE_BYTES = 102400;   // 40 tracks of 10 sectors of 256 bytes
const char* const INDENT = "               ";

// Anything at all under that name, a directory or a device included.
bool name_taken(const char* name) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    struct stat info;
    return stat(resolved, &info) == 0;
}

// A new image is all zero bytes; false when it could not be written whole.
bool create_empty_image(const char* name) {
    // O_EXCL: only a file made here now is written, and removed if short.
    char made[4096];
    dos_resolve_name(name, made, sizeof made);
    int descriptor = open(made, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        if (descriptor >= 0) close(descriptor);
        host_error("%s: %s\n", name, strerror(errno));
        return false;
    }
    static const uint8_t zeros[256] = {};
    bool ok = true;
    for (long done = 0; ok && done < NEW_IMAGE_BYTES; done += sizeof zeros)
        ok = std::fwrite(zeros, 1, sizeof zeros, file) == sizeof zeros;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        // A short image left behind would open as a disk next time.
        host_error("%s: %s\n", name, strerror(errno));
        unlink(made);
    }
    return ok;
}

// Asks before creating; null when the drive is to stay without an image.
FILE* create_image_on_request(const char* name) {
    console_printf("\r\n\n%sDISK niet gevonden, AANMAKEN (j/n) ? ", INDENT);
    int key;
    do {
        key = read_menu_key();
    } while (key != 'j' && key != 'J' && key != 'n' && key != 'N');
    console_putc(static_cast<char>(key));
    if (key == 'n' || key == 'N') return nullptr;
    FILE* image = create_empty_image(name) ? dos_fopen(name, "r+b") : nullptr;
    if (!image) {
        console_printf("\r\n\n%s*** Disk kan niet aangemaakt worden ***", INDENT);
        wait_for_key();
    }
    return image;
}

}  // namespace

void disk_image_dialog() {
    console_clear();
    draw_title_box(15, "   Atom Diskette (bestand) Openen / Sluiten   ", "");
    console_printf("\r\n\n%sGeef DriveNummer (0/1) voor ATOM Diskette : ", INDENT);
    int key;
    do {
        key = read_menu_key();
        if (key == KEY_ESC) return;
    } while (key != '0' && key != '1');
    int drive = key - '0';
    console_printf("%d\r\n\n", drive);
    disk_bind_image(drive, nullptr);

    console_printf("%sGeef Bestandsnaam van ATOM Diskette : \r\n\n%s>", INDENT, INDENT);
#if VANDOR_BUILD != 8
    console_printf("\r%s>", INDENT);
#endif
    int length = FILE_NAME_BUFFER_CHARS;
    if (input_line(file_name_buffer, length) == KEY_ESC) return;
#if VANDOR_BUILD != 8
    if (name_has_wildcard(file_name_buffer) && pick_file_keeping_screen(file_name_buffer) == 2)
        return;
    console_printf("%s", file_name_buffer);
#endif

    FILE* image = nullptr;
    bool read_only = false;
    if (length > 0) {
        char resolved[4096];
        dos_resolve_name(file_name_buffer, resolved, sizeof resolved);
        if (const char* role = input_files_other_role(resolved)) {
            // VANDOR.INI, the script or the printer output as a disk would be destroyed.
            host_error("%s is also the %s, not used as a disk\n", file_name_buffer, role);
            console_printf("\r\n\n%s*** Disk kan niet geopend worden ***", INDENT);
            wait_for_key();
            disk_bind_image(drive, nullptr);
            write_byte(0x00EE, read_byte(0x00EE) & 0x7F);
            return;
        }
        image = dos_fopen(file_name_buffer, "r+b");
        if (!image && name_taken(file_name_buffer)) {
            // It is there but will not open for writing: creating it afresh
            // would wipe a disk that is only protected.
            host_error("%s: %s\n", file_name_buffer, strerror(errno));
            console_printf("\r\n\n%s*** Disk kan niet geopend worden ***", INDENT);
            wait_for_key();
        } else if (!image) {
            image = create_image_on_request(file_name_buffer);
        }
        // Another emulator has it: this one may read it, not write it.
        if (image && !disk_lock_image(image, false)) {
            host_error("%s: in use by another program: drive %d is read-only\n", file_name_buffer, drive);
            console_printf("\r\n\n%s*** Disk in gebruik: alleen lezen ***", INDENT);
            wait_for_key();
            read_only = true;
        }
    }
    disk_bind_image(drive, image, read_only);
    write_byte(0x00EE, read_byte(0x00EE) & 0x7F);
}
