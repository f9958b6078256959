// plex listing and messages: the error reporter, listing lines with page
// headers, the label table and hex table at the end, the export and symbol
// files, and the check that every output reached its file.
#include "assembler/plex.h"

#include <cstring>

ListingState lst;

namespace {

char buf[4096];

void fold_upper(char* s)
{
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
}

char segment_letter(uint16_t flags)
{
    switch (flags & 0x0E) {
    case 2: return 'C';
    case 4: return 'B';
    case 6: return 'X';
    case 8: return 'D';
    default: return 'N';
    }
}

const char* segment_prefix(uint16_t flags)
{
    switch (flags & 0x0E) {
    case 2: return "C:";
    case 4: return "B:";
    case 6: return "X:";
    case 8: return "D:";
    default: return "N:";
    }
}

bool hidden(const Label& l) { return opt.hide_locals && (l.flags & LABEL_LOCAL); }

bool starts_with_letter(const char* s) { return (s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'); }

} // namespace

void write_console(const char* text)
{
    fputs(text, stdout);
}

void write_listing(const char* text)
{
    if (!opt.listing_on || !run.listing) return;
    fputs(text, run.listing);
    lst.lines_on_page++;
    if (opt.paging && lst.lines_on_page >= opt.page_length) new_page();
}

void new_page()
{
    lst.page++;
    lst.lines_on_page = 0;
    write_listing("\f\n");
    char line[3 * TEXT_SIZE];
    snprintf(line, sizeof line, "%-30s    %-30s   page %d\n", tab.header_title, run.file_names[0], lst.page);
    write_listing(line);
    snprintf(line, sizeof line, "%s\n", lst.title);
    write_listing(line);
    write_listing("\n");
}

void report_error(const char* message, const char* detail, const char* file, int pass2_only)
{
    if (run.skipping || (pass2_only && run.pass == 1)) return;
    run.errors++;
    char part[TEXT_SIZE + 4] = "";
    if (detail && detail[0]) snprintf(part, sizeof part, "(%s)", detail);
    char line[3 * TEXT_SIZE + 64];
    if (file && file[0]) snprintf(line, sizeof line, "plex: %s %s Line %04d in %s\n", message, part, run.line_number, file);
    else snprintf(line, sizeof line, "plex: %s %s Line %04d\n", message, part, run.line_number);
    write_console(line);
    write_listing(line);
}

void list_statement(int line_number, uint32_t location, int nbytes, const char* text, char marker)
{
    if (!opt.listing_on || !run.listing) return;
    if (!lst.codes) {
        write_listing(text);
        return;
    }
    static const char* const marks[4] = {"%04d   ", "%04d+  ", "%04d++ ", "%04d+++"};
    int depth = run.depth < 1 ? 1 : run.depth > 4 ? 4 : run.depth;
    int n = snprintf(buf, sizeof buf, marks[depth - 1], line_number);
    unsigned a = location & 0xFFFF;
    uint32_t at = location * static_cast<uint32_t>(tab.unit);
    uint8_t b[6];
    for (int i = 0; i < 6; i++) b[i] = run.image[(at + static_cast<uint32_t>(i)) & 0xFFFF];
    char* o = buf + n;
    size_t room = sizeof buf - static_cast<size_t>(n);
    switch (nbytes) {
    case 0: snprintf(o, room, "%04x%c            ", a, marker); break;
    case 1: snprintf(o, room, "%04x %02x          ", a, b[0]); break;
    case 2: snprintf(o, room, "%04x %02x %02x       ", a, b[0], b[1]); break;
    case 3: snprintf(o, room, "%04x %02x %02x %02x    ", a, b[0], b[1], b[2]); break;
    case 4: snprintf(o, room, "%04x %02x %02x %02x %02x ", a, b[0], b[1], b[2], b[3]); break;
    case 5: snprintf(o, room, "%04x %02x%02x%02x%02x%02x  ", a, b[0], b[1], b[2], b[3], b[4]); break;
    default: snprintf(o, room, "%04x %02x%02x%02x%02x%02x%02x ", a, b[0], b[1], b[2], b[3], b[4], b[5]); break;
    }
    fold_upper(buf);
    size_t len = strlen(buf);
    snprintf(buf + len, sizeof buf - len, "%s", text);
    len = strlen(buf);
    if (len == 0 || buf[len - 1] != '\n') snprintf(buf + len, sizeof buf - len, "\n");
    write_listing(buf);
    if (nbytes > 6) {
        n = snprintf(buf, sizeof buf, marks[depth - 1], line_number);
        uint32_t units6 = (6 + static_cast<uint32_t>(tab.unit) - 1) / static_cast<uint32_t>(tab.unit);
        n += snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%04x%c", (location + units6) & 0xFFFF, marker);
        for (int i = 6; i < nbytes && n < static_cast<int>(sizeof buf) - 4; i++)
            n += snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%02x",
                          run.image[(at + static_cast<uint32_t>(i)) & 0xFFFF]);
        snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "\n");
        fold_upper(buf);
        write_listing(buf);
    }
}

void write_label_table()
{
    char line[TEXT_SIZE * 4];
    write_listing("\n");
    write_listing("\n");
    write_listing("\n");
    if (opt.long_labels) {
        write_listing("Type Key: N=NULL_SEG C=CODE_SEG B=BIT_SEG X=EXTD_SEG D=DATA_SEG\n");
        write_listing("          L=Local\n");
        write_listing("          E=Export\n");
        write_listing("\n");
        write_listing("Value    Type   Label\n");
        write_listing("-----    ----   ------------------------------\n");
    } else {
        write_listing("Label        Value      Label        Value      Label        Value\n");
        write_listing("------------------      ------------------      ------------------\n");
    }
    size_t used = 0;
    line[0] = 0;
    for (int i = 0; i < label_count; i++) {
        const Label& l = labels[i];
        if (hidden(l)) continue;
        if (!starts_with_letter(l.name)) {
            char corrupt[200];
            const unsigned char* s = reinterpret_cast<const unsigned char*>(l.name);
            unsigned c[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4 && s[k]; k++) c[k] = s[k];
            snprintf(corrupt, sizeof corrupt, "Corrupt label entry.  Val=%lx Ptr=%x %x %x %x %x\n",
                     static_cast<unsigned long>(static_cast<uint32_t>(l.value)), l.id, c[0], c[1], c[2], c[3]);
            write_listing(corrupt);
            continue;
        }
        if (opt.long_labels) {
            snprintf(line, sizeof line, "%04lX     %c%c%c    %-32s\n",
                     static_cast<unsigned long>(static_cast<uint32_t>(l.value)), segment_letter(l.flags),
                     (l.flags & LABEL_LOCAL) ? 'L' : ' ', (l.flags & LABEL_EXPORTED) ? 'E' : ' ', l.name);
            write_listing(line);
            continue;
        }
        used += static_cast<size_t>(snprintf(line + used, sizeof line - used, "%-13s %04X      ", l.name,
                                             static_cast<unsigned>(l.value) & 0xFFFF));
        if ((i + 1) % 3 == 0 || i == label_count - 1 || used > sizeof line - 200) {
            snprintf(line + used, sizeof line - used, "\n");
            write_listing(line);
            used = 0;
            line[0] = 0;
        }
    }
    if (used > 0) {
        snprintf(line + used, sizeof line - used, "\n");
        write_listing(line);
    }
    write_listing("\n");
}

void write_hex_table(uint32_t start, uint32_t end)
{
    if (start >= end) return;
    write_listing("\n");
    write_listing("ADDR  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    write_listing("-----------------------------------------------------\n");
    uint32_t rows = (end - start + 15) / 16;
    char line[128];
    for (uint32_t r = 0; r < rows; r++) {
        uint32_t a = start + 16 * r;
        int n = snprintf(line, sizeof line, "%04x ", a & 0xFFFF);
        for (uint32_t i = 0; i < 16; i++)
            n += snprintf(line + n, sizeof line - static_cast<size_t>(n), " %02x", run.image[(a + i) & 0xFFFF]);
        snprintf(line + n, sizeof line - static_cast<size_t>(n), "\n");
        fold_upper(line);
        write_listing(line);
    }
    write_listing("\n");
    write_listing("\n");
}

// Closes an output file; a failed write or close is reported, never hidden.
void close_output(FILE* f, const char* name)
{
    if (!f) return;
    bool failed = ferror(f) != 0;
    if (fclose(f) != 0) failed = true;
    if (failed) {
        printf("plex: write error on %s\n", name);
        run.write_failed = 1;
    }
}

void write_export_file()
{
    FILE* f = fopen(run.file_names[3], "w");
    if (!f) {
        printf("plex: export file open error on %s\n", run.file_names[3]);
        return;
    }
    for (int i = 0; i < label_count; i++)
        if (labels[i].flags & LABEL_EXPORTED)
            fprintf(f, "%-16s .EQU  $%04x\n", labels[i].name, static_cast<unsigned>(labels[i].value) & 0xFFFF);
    close_output(f, run.file_names[3]);
}

void write_symbol_file()
{
    FILE* f = fopen(run.file_names[4], "w");
    if (!f) {
        printf("plex: symbol file open error on %s\n", run.file_names[4]);
        return;
    }
    for (int i = 0; i < label_count; i++) {
        unsigned v = static_cast<unsigned>(labels[i].value) & 0xFFFF;
        if (opt.avsym_form) fprintf(f, "AS %-16s  %s%04x\n", labels[i].name, segment_prefix(labels[i].flags), v);
        else fprintf(f, "%-16s  %04x\n", labels[i].name, v);
    }
    close_output(f, run.file_names[4]);
}
