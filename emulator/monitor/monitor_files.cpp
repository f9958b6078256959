// The monitor's file commands: l loads a raw image or an Intel hex file
// through the loaders, w writes a block of memory to a file.
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosnames/dos_names.h"
#include "dosnames/whole_file.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/monitor_debug.h"
#include "emulator/monitor/monitor_session.h"
#include "emulator/pc/console.h"
#include "emulator/pc/program_name.h"
#include "emulator/state/input_files.h"

void monitor_load() {
    MonitorSession& m = monitor_session;
    console_puts("\r\n");
    char letter;
    char name[sizeof m.line] = "";
    char type = 'b';
    // Fields stop at the first that does not fit: "l f i" leaves the
    // address as it was and the type at b, while "l f b" reads b as address B.
    int fields = std::sscanf(m.line, "%c %s %x %c", &letter, name, &m.number, &type);
    // With symbols loaded the address may be a label ("l part.bin BUFFER").
    uint16_t label;
    char after[sizeof m.line] = "";
    if (fields >= 2 && monitor_label_word(m.line, 2, &label, after, sizeof after)) {
        m.number = label;
        type = after[0] ? after[0] : 'b';
    }
    if (!m.has_argument || fields < 2)
        console_puts(">> No file <<\r\n");
    else if (!dos_file_exists(name))
        console_printf("File '%s' : ** Not found **\r\n", name);
    else if (type == 'i' || type == 'I')
        load_intel_hex(name);
    else
        load_binary(name, static_cast<uint16_t>(m.number));
    console_puts("\r\n");
}

void monitor_write() {
    MonitorSession& m = monitor_session;
    console_puts("\r\n");
    char letter;
    char name[sizeof m.line] = "";
    unsigned start_field = 0;
    unsigned long size_field = 0;
    int fields = std::sscanf(m.line, "%c %s %x %lx", &letter, name, &start_field, &size_field);
    uint16_t label;
    char after[sizeof m.line] = "";
    if (fields >= 2 && monitor_label_word(m.line, 2, &label, after, sizeof after)) {
        start_field = label;
        if (std::sscanf(after, "%lx", &size_field) != 1) size_field = 0;
    }
    // Addresses are 16 bits and the size a 32-bit signed long, as typed on DOS.
    uint16_t start = static_cast<uint16_t>(start_field);
    int32_t size = static_cast<int32_t>(static_cast<uint32_t>(size_field));
    if (start == 0) start = static_cast<uint16_t>(read_byte(0x0012) * 256);
    if (size == 0) {
        uint16_t top = static_cast<uint16_t>(read_byte(0x000D) + 256 * read_byte(0x000E));
        size = static_cast<int16_t>(static_cast<uint16_t>(top - start));
    }
    if (!m.has_argument || fields < 2) {
        console_puts(">> No file <<\r\n");
    } else {
        console_printf(">> Write to file '%s' : ", name);
        char resolved[4096];
        dos_resolve_name(name, resolved, sizeof resolved);
        char conflict[8600];
        WholeFile out;
        if (input_files_conflict(name, resolved, "written file", false, conflict, sizeof conflict)) {
            fputs(conflict, stderr);
            console_puts("** Open error **\r\n");
        } else if (!whole_file_open(out, resolved)) {
            std::fprintf(stderr, PROGRAM_NAME ": %s: %s\n", name, std::strerror(errno));
            console_puts("** Open error **\r\n");
        } else {
            int64_t count = size;
            if (int64_t{start} + size > 0x10000) count = 0x10000 - int64_t{start};
            static uint8_t block[0x10000];
            long written = 0;
            for (int64_t i = 0; i < count; i++)
                block[written++] = read_byte(static_cast<uint16_t>(start + i));
            // The old file stays as it was unless every byte is written.
            bool ok = std::fwrite(block, 1, static_cast<size_t>(written), out.file) ==
                      static_cast<size_t>(written);
            int cause = errno;
            if (ok) {
                ok = whole_file_commit(out);
                cause = errno;
            } else {
                whole_file_abandon(out);
            }
            if (ok) {
                console_printf("Saved %ld bytes\r\n", written);
            } else {
                std::fprintf(stderr, PROGRAM_NAME ": %s: %s\n", name, std::strerror(cause));
                console_puts("** Write error **\r\n");
            }
        }
    }
    console_puts("\r\n");
}
