// plex listing and messages: the error reporter, listing lines with page
// headers, the label table and hex table at the end, the export and symbol
// files, and the check that every output reached its file.
#include "assembler/plex.h"

#include <cerrno>
#include <cstring>
#include <string>

// Formats what the user reads: messages, listing lines with their bytes, the closing tables, and
// the export and symbol files. Listing text funnels through write_listing or write_listing_n,
// which drop it when listing is off and otherwise count one line per call, so callers hand over
// one finished line at a time. That count in lst starts new pages, whose headers go through the
// same path. Errors go to the console as well, and files written here end in close_output, which
// records failures in run.write_failed.
ListingState lst;

namespace {

// Shared work area of list_statement. Source text is cut to 64 bytes less than its size, which
// leaves room for the columns before the text and the line feed.
char buf[4096];

void fold_upper(char* s)
{
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
}

char segment_letter(uint16_t flags)
{
    // The mask keeps the segment bits that label_define took from lst.segment and drops the other
    // flags. Segment 0 falls to the default.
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

// Applies to the label table alone; the symbol file still lists local labels.
bool hidden(const Label& l) { return opt.hide_locals && (l.flags & LABEL_LOCAL); }

// A local label is stored as module._name, so for it the module's first character is the one
// tested.
bool starts_with_letter(const char* s) { return (s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'); }

} // namespace

void write_console(const char* text)
{
    fputs(text, stdout);
}

void write_listing(const char* text)
{
    // Returning before the count keeps the page position unchanged while listing is off.
    if (!opt.listing_on || !run.listing) return;
    fputs(text, run.listing);
    lst.lines_on_page++;
    if (opt.paging && lst.lines_on_page >= opt.page_length) new_page();
}

void new_page()
{
    lst.page++;
    // Must be cleared before the header is written, because write_listing calls back here once the
    // count reaches the page length. The header itself counts four lines, so the page length has
    // to be greater than 4.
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
    char line[4 * TEXT_SIZE];  // message, detail and file name, each up to a work buffer
    if (file && file[0]) snprintf(line, sizeof line, "plex: %s %s Line %04d in %s\n", message, part, run.line_number, file);
    else snprintf(line, sizeof line, "plex: %s %s Line %04d\n", message, part, run.line_number);
    if (opt.unix_errors) report_unix_style("error", message, part, file);
    else write_console(line);
    write_listing(line);
}

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// Column 1 of the last listing line: the line number in at least four
// digits, then the nesting mark.  Listing lines number one after the
// other, so most of them add one to the digits kept from the line before
// instead of dividing anew, and keep the mark.
int kept_number = -1;
int kept_depth = -1;
char kept_column[16];         // digits (at most 10) and the 3-character mark
int kept_digits;              // how many of them are digits
// The same 16 bytes as two words, which each listing line copies: a wide
// load of bytes just stored one by one waits for the stores to finish,
// one of words stored whole does not.
uint64_t column_low, column_high;

void column_words()
{
    memcpy(&column_low, kept_column, 8);
    memcpy(&column_high, kept_column + 8, 8);
}

void keep_number(int line_number)
{
    unsigned v = line_number < 0 ? 0 : static_cast<unsigned>(line_number);
    if (kept_number >= 0 && v == static_cast<unsigned>(kept_number) + 1) {
        int i = kept_digits - 1;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (kept_column[i] != '9') {
            // The common case: the last digit goes up by one, in both copies.
            kept_column[i]++;
            if (i < 8) column_low += uint64_t(1) << (8 * i);
            else column_high += uint64_t(1) << (8 * (i - 8));
            kept_number = line_number;
            return;
        }
#endif
        while (i >= 0 && kept_column[i] == '9') kept_column[i--] = '0';
        if (i >= 0) {
            kept_column[i]++;
        } else {
            memmove(kept_column + 1, kept_column, static_cast<size_t>(kept_digits));
            kept_column[0] = '1';
            kept_digits++;
            kept_depth = -1;  // the mark moved up with the digits
        }
    } else {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        kept_digits = 0;
        for (int i = n; i < 4; i++) kept_column[kept_digits++] = '0';
        while (n) kept_column[kept_digits++] = digits[--n];
        kept_depth = -1;
    }
    kept_number = line_number < 0 ? 0 : line_number;
    column_words();
}

// Column 1: the line number in at least four digits and the nesting mark.
char* put_line_column(char* p, int line_number)
{
    if (line_number != kept_number || line_number < 0) keep_number(line_number);
    int depth = run.depth < 1 ? 1 : run.depth > 4 ? 4 : run.depth;
    if (depth != kept_depth) {
        static const char* const marks[4] = {"   ", "+  ", "++ ", "+++"};
        memcpy(kept_column + kept_digits, marks[depth - 1], 3);
        kept_depth = depth;
        column_words();
    }
    memcpy(p, &column_low, 8);
    memcpy(p + 8, &column_high, 8);
    return p + kept_digits + 3;
}

// Two hexadecimal digits of every byte value.
constexpr struct HexPairs {
    char of[256][2];
    constexpr HexPairs() : of()
    {
        for (int b = 0; b < 256; b++) {
            of[b][0] = hex_digits[b >> 4];
            of[b][1] = hex_digits[b & 15];
        }
    }
} hex_pairs;

char* put_byte(char* p, unsigned b)
{
    memcpy(p, hex_pairs.of[b & 0xFF], 2);
    return p + 2;
}

// A listing line into the stream's buffer.  glibc's FILE shows where its
// buffer's free room starts and ends (the inline putc writes there); a
// line that fits is copied straight in, which is a third of the cost of
// fwrite for lines this short.  The rest goes through fwrite as always.
void put_listing(const char* text, size_t n)
{
    FILE* f = run.listing;
#ifdef __GLIBC__
    if (static_cast<size_t>(f->_IO_write_end - f->_IO_write_ptr) >= n) {
        memcpy(f->_IO_write_ptr, text, n);
        f->_IO_write_ptr += n;
        return;
    }
#endif
    fwrite_unlocked(text, 1, n, f);
}

void count_listing_line()
{
    lst.lines_on_page++;
    if (opt.paging && lst.lines_on_page >= opt.page_length) new_page();
}

void write_listing_n(const char* text, size_t n)
{
    if (!opt.listing_on || !run.listing) return;
    put_listing(text, n);
    count_listing_line();
}

// Where a listing line of at most n bytes is built: straight in the
// stream's buffer when it has the room (see put_listing), else in buf.
char* line_space(size_t n)
{
#ifdef __GLIBC__
    FILE* f = run.listing;
    if (static_cast<size_t>(f->_IO_write_end - f->_IO_write_ptr) >= n) return f->_IO_write_ptr;
#endif
    (void)n;
    return buf;
}

// The line built from start to end goes out.
void line_done(char* start, char* end)
{
    if (start == buf) {
        write_listing_n(buf, static_cast<size_t>(end - buf));
        return;
    }
#ifdef __GLIBC__
    run.listing->_IO_write_ptr = end;
#endif
    count_listing_line();
}

} // namespace

// Built by hand rather than with formatted output: this runs for every
// line of a big source.
void list_statement(int line_number, uint32_t location, int nbytes, const char* text, size_t text_len, char marker)
{
    if (!opt.listing_on || !run.listing) return;
    if (text_len > sizeof buf - 64) text_len = sizeof buf - 64;
    if (!lst.codes) {
        // A last line without a line feed still ends its listing line.
        if (text_len > 0 && text[text_len - 1] == '\n') {
            write_listing(text);
        } else {
            memcpy(buf, text, text_len);
            buf[text_len] = '\n';
            write_listing_n(buf, text_len + 1);
        }
        return;
    }
    uint32_t at = location * static_cast<uint32_t>(tab.unit);
    auto byte = [&](int i) { return run.image[(at + static_cast<uint32_t>(i)) & 0xFFFF]; };
    // The columns before the text take at most 13 + 4 + 13 bytes, and the
    // copies below write up to 16 and 12 bytes at a time.
    char* start = line_space(64 + text_len);
    char* p = put_line_column(start, line_number);
    p = put_byte(p, location >> 8);
    p = put_byte(p, location);
    // Byte fields: blank-separated up to four, packed for five and more.
    static const int pad_after[7] = {12, 10, 7, 4, 1, 2, 1};
    int shown = nbytes > 6 ? 6 : nbytes;
    if (shown == 0) {
        *p++ = marker;
    } else {
        *p++ = ' ';
        for (int i = 0; i < shown; i++) {
            if (i > 0 && shown <= 4) *p++ = ' ';
            p = put_byte(p, byte(i));
        }
    }
    memcpy(p, "            ", 12);
    p += pad_after[shown];
    // In 16-byte pieces, inline: the room asked for above covers the
    // piece past the text, and the text can be read 16 bytes past its end.
    for (size_t i = 0; i < text_len; i += 16) memcpy(p + i, text + i, 16);
    p += text_len;
    if (text_len == 0 || p[-1] != '\n') *p++ = '\n';
    line_done(start, p);
    if (nbytes > 6) {
        p = put_line_column(buf, line_number);
        uint32_t units6 = (6 + static_cast<uint32_t>(tab.unit) - 1) / static_cast<uint32_t>(tab.unit);
        uint32_t next = location + units6;
        p = put_byte(p, next >> 8);
        p = put_byte(p, next);
        *p++ = marker;
        for (int i = 6; i < nbytes && p < buf + sizeof buf - 4; i++) p = put_byte(p, byte(i));
        *p++ = '\n';
        write_listing_n(buf, static_cast<size_t>(p - buf));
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
    // A run of hidden labels at the line-ending positions lets one line
    // gather any number of entries; it is written whole.
    std::string row;
    for (int i = 0; i < label_count; i++) {
        const Label& l = labels[i];
        if (hidden(l)) continue;
        if (!starts_with_letter(l.name)) {
            char corrupt[200];
            const unsigned char* s = reinterpret_cast<const unsigned char*>(l.name);
            unsigned c[4] = {0, 0, 0, 0};
            // Stops at the terminator, so a name shorter than four characters leaves the remaining
            // codes at zero.
            for (int k = 0; k < 4 && s[k]; k++) c[k] = s[k];
            snprintf(corrupt, sizeof corrupt, "Corrupt label entry.  Val=%lx Ptr=%x %x %x %x %x\n",
                     static_cast<unsigned long>(static_cast<uint32_t>(l.value)), l.id, c[0], c[1], c[2], c[3]);
            write_listing(corrupt);
            continue;
        }
        if (opt.long_labels) {
            // The long form prints all 32 bits, so -1 shows as FFFFFFFF; the short form below
            // masks it to FFFF.
            snprintf(line, sizeof line, "%04lX     %c%c%c    %-32s\n",
                     static_cast<unsigned long>(static_cast<uint32_t>(l.value)), segment_letter(l.flags),
                     (l.flags & LABEL_LOCAL) ? 'L' : ' ', (l.flags & LABEL_EXPORTED) ? 'E' : ' ', l.name);
            write_listing(line);
            continue;
        }
        snprintf(line, sizeof line, "%-13s %04X      ", l.name, static_cast<unsigned>(l.value) & 0xFFFF);
        row += line;
        if ((i + 1) % 3 == 0 || i == label_count - 1) {
            row += '\n';
            write_listing(row.c_str());
            row.clear();
        }
    }
    // When the last entries were hidden or corrupt, the loop left by continue before its line-end
    // test, so entries already gathered are written here.
    if (!row.empty()) {
        row += '\n';
        write_listing(row.c_str());
    }
    write_listing("\n");
}

void write_hex_table(uint32_t start, uint32_t end)
{
    // Also protects the unsigned subtraction below from wrapping.
    if (start >= end) return;
    write_listing("\n");
    write_listing("ADDR  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    write_listing("-----------------------------------------------------\n");
    // Rounds up, so 17 bytes make two rows. Each row shows 16 bytes, and the last one can run past
    // end.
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
    // The cause is known from the flush; a write that failed earlier left
    // only the error flag, and the flush of what is left says why.
    errno = 0;
    bool failed = fflush(f) != 0 || ferror(f) != 0;
    int cause = errno;
    output_closed(f);
    if (fclose(f) != 0 && !failed) {
        failed = true;
        cause = errno;
    }
    if (failed) {
        printf("plex: write error on %s: %s\n", name, cause ? strerror(cause) : "a write failed");
        run.write_failed = 1;
    }
}

void write_export_file()
{
    FILE* f = output_open(OUT_EXPORT, "w");
    if (!f) {
        report_open_failure(run.file_names[3]);
        printf("plex: export file open error on %s\n", run.file_names[3]);
        run.write_failed = 1;
        return;
    }
    for (int i = 0; i < label_count; i++)
        if (labels[i].flags & LABEL_EXPORTED)
            fprintf(f, "%-16s .EQU  $%04x\n", labels[i].name, static_cast<unsigned>(labels[i].value) & 0xFFFF);
    close_output(f, run.file_names[3]);
}

void write_symbol_file()
{
    FILE* f = output_open(OUT_SYMBOL, "w");
    if (!f) {
        report_open_failure(run.file_names[4]);
        printf("plex: symbol file open error on %s\n", run.file_names[4]);
        run.write_failed = 1;
        return;
    }
    for (int i = 0; i < label_count; i++) {
        unsigned v = static_cast<unsigned>(labels[i].value) & 0xFFFF;
        if (opt.avsym_form) fprintf(f, "AS %-16s  %s%04x\n", labels[i].name, segment_prefix(labels[i].flags), v);
        else fprintf(f, "%-16s  %04x\n", labels[i].name, v);
    }
    close_output(f, run.file_names[4]);
}
