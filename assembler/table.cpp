// plex instruction table: finds and reads the table file of a processor,
// stores its rows in read order with the index by the first two letters
// of the mnemonic, and applies the table's own settings.
#include "assembler/plex.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

InstrRule rules[MAX_ROWS];
int rule_count;
uint16_t mnemonic_index[1024];
TableSettings tab;

namespace {

char previous_mnemonic[TEXT_SIZE];
int string_id = 1;
char empty_text[1] = "";

// Mnemonic to its first and last row: encoding looks a statement's
// mnemonic up once, and a new row links to the last of its mnemonic.  A
// mnemonic's key is its length and its first eight bytes; longer ones
// compare the rest as text.
// Small, for the pages a run touches cost it a page fault each.
constexpr int MNEMONIC_SLOTS = 1024;   // power of two, above MAX_ROWS
static_assert(MNEMONIC_SLOTS > MAX_ROWS);
int16_t first_row[MNEMONIC_SLOTS];     // row + 1, 0 for empty
int16_t last_row[MNEMONIC_SLOTS];
uint64_t slot_head[MNEMONIC_SLOTS];
uint16_t slot_length[MNEMONIC_SLOTS];  // a mnemonic is shorter than a line

// The slot of mnemonic m (length n, first eight bytes head): its own, or
// the empty one where it would go.
uint32_t slot_of(const char* m, uint64_t head, size_t n)
{
    uint64_t h = (head ^ n) * 0x9E3779B97F4A7C15u;
    uint32_t i = static_cast<uint32_t>(h >> 40) & (MNEMONIC_SLOTS - 1);
    while (first_row[i] && !(slot_head[i] == head && slot_length[i] == n &&
                             (n <= 8 || strcmp(rules[first_row[i] - 1].mnemonic + 8, m + 8) == 0)))
        i = (i + 1) & (MNEMONIC_SLOTS - 1);
    slot_head[i] = head;
    slot_length[i] = static_cast<uint16_t>(n);
    return i;
}

uint32_t mnemonic_slot(const char* m)
{
    uint64_t head = 0;
    size_t n = 0;
    for (; n < 8 && m[n]; n++) head |= uint64_t(static_cast<uint8_t>(m[n])) << (8 * n);
    if (n == 8) n += strlen(m + 8);
    return slot_of(m, head, n);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_letter_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

const char* skip_blanks(const char* p)
{
    while (is_blank(*p)) p++;
    return p;
}

uint32_t read_hex(const char*& p, int* digits)
{
    uint32_t v = 0;
    int n = 0;
    while (hex_digit(*p) >= 0) {
        v = (v << 4) | static_cast<uint32_t>(hex_digit(*p++));
        n++;
    }
    if (digits) *digits = n;
    return v;
}

// The rows' texts, one after the other: a row's mnemonic and pattern are
// two pieces of one text shorter than TEXT_SIZE (a table line or an
// ADDINSTR operand).
char text_pool[MAX_ROWS * (TEXT_SIZE + 2)];
size_t text_pool_used;

char* store_text(const char* s, size_t n)
{
    if (n == 0) return empty_text;
    char* copy = text_pool + text_pool_used;
    text_pool_used += n + 1;
    memcpy(copy, s, n);
    copy[n] = 0;
    if (opt.trace) {
        fprintf(stderr, "Malloc %x %s\n", string_id, copy);
        fflush(stderr);
    }
    string_id++;
    return copy;
}

void free_rows()
{
    text_pool_used = 0;
    rule_count = 0;
    memset(first_row, 0, sizeof first_row);
    memset(last_row, 0, sizeof last_row);
}

// realpath() of EXE_DIR/../../tables/FILE where EXE_DIR is the directory
// /proc/self/exe names (a real path, without links or "..", so that two
// levels up is its prefix): without realpath's readlink on every component
// of the path (some 10 us of a run).  False where "tables" or the file is
// a link or missing, or EXE_DIR is too short: realpath decides those.
bool real_table_path(const char* exe_dir, const char* file, char* out, size_t size)
{
    const char* end = exe_dir + strlen(exe_dir);
    for (int up = 0; up < 2; up++) {
        while (end > exe_dir && end[-1] != '/') end--;
        if (end <= exe_dir + 1) return false;
        end--;
    }
    int n = snprintf(out, size, "%.*s/tables", static_cast<int>(end - exe_dir), exe_dir);
    if (n < 0 || static_cast<size_t>(n) >= size) return false;
    struct stat info;
    if (lstat(out, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    n = snprintf(out, size, "%.*s/tables/%s", static_cast<int>(end - exe_dir), exe_dir, file);
    if (n < 0 || static_cast<size_t>(n) >= size || strstr(file, "/") || strcmp(file, ".") == 0 || strcmp(file, "..") == 0)
        return false;
    return lstat(out, &info) == 0 && !S_ISLNK(info.st_mode);
}

// The table directory installed with the program: build/bin/plex finds
// build/../tables, that is ../../tables from the executable; an installed
// plex finds its share/vandor/tables.
bool installed_table_path(const char* file, char* out, size_t size)
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        char* slash = strrchr(exe, '/');
        if (slash) {
            *slash = 0;
            // Named without the "..", as the dependency file shows it.
            char real[PATH_MAX];
            if (!real_table_path(exe, file, out, size)) {
                snprintf(out, size, "%s/../../tables/%s", exe, file);
                if (realpath(out, real)) snprintf(out, size, "%s", real);
            }
            if (access(out, R_OK) == 0) return true;
#ifdef PLEX_TABLES_FROM_BIN
            // Installed: bin/plex finds share/vandor/tables.
            snprintf(out, size, "%s/" PLEX_TABLES_FROM_BIN "/%s", exe, file);
            if (realpath(out, real)) snprintf(out, size, "%s", real);
            if (access(out, R_OK) == 0) return true;
#endif
        }
    }
#ifdef PLEX_TABLES_DIR
    snprintf(out, size, "%s/%s", PLEX_TABLES_DIR, file);
    if (access(out, R_OK) == 0) return true;
#endif
    return false;
}

} // namespace

int mnemonic_key(const char* m)
{
    return (m[0] & 31) * 32 + (m[0] ? (m[1] & 31) : 0);
}

int table_find_row(const char* mnemonic, uint64_t head, size_t n)
{
    return first_row[slot_of(mnemonic, head, n)] - 1;
}

void add_row(const char* text)
{
    if (rule_count >= MAX_ROWS) {
        fputs("plex: Max number of instructions exceeded\n", stdout);
        fatal(4, nullptr);
    }
    if (!(text[0] >= 'A' && text[0] <= 'Z')) return;
    int key = mnemonic_key(text);
    if (mnemonic_index[key] > rule_count) mnemonic_index[key] = static_cast<uint16_t>(rule_count);

    InstrRule* r = &rules[rule_count];
    memset(r, 0, sizeof *r);
    const char* p = text;
    const char* start = p;
    while (*p && !is_blank(*p)) p++;
    r->mnemonic = store_text(start, static_cast<size_t>(p - start));
    p = skip_blanks(p);
    if (*p == '"') {
        r->pattern = empty_text;
        p += p[1] ? 2 : 1;
    } else {
        start = p;
        while (*p && !is_blank(*p)) p++;
        r->pattern = store_text(start, static_cast<size_t>(p - start));
    }
    r->pattern_length = static_cast<uint16_t>(strlen(r->pattern));
    p = skip_blanks(p);
    const char* digits_start = p;
    int digits = 0;
    read_hex(p, &digits);
    // Five or more digits: the last four are the low half, the rest the high half.
    uint32_t lo = 0, hi = 0;
    for (int i = 0; i < digits; i++) {
        uint32_t d = static_cast<uint32_t>(hex_digit(digits_start[i]));
        if (i < digits - 4) hi = ((hi << 4) | d) & 0xFFFF;
        else lo = (lo << 4) | d;
    }
    r->opcode = (hi << 16) | lo;
    r->opcode_bytes = static_cast<uint8_t>(digits / 2);
    p = skip_blanks(p);
    uint32_t total = read_hex(p, nullptr);
    r->arg_bytes = static_cast<uint8_t>(total - r->opcode_bytes);
    p = skip_blanks(p);
    if (*p) {
        // The code is the word's first two characters whatever they are; a
        // one-letter word brings the blank after it, and no code matches that.
        r->modifier = static_cast<uint16_t>((static_cast<uint8_t>(p[0]) << 8) | static_cast<uint8_t>(p[1]));
        p += p[1] ? 2 : 1;
        while (is_letter_or_digit(*p)) p++;
    }
    p = skip_blanks(p);
    r->class_bits = 1;
    if (*p) r->class_bits = static_cast<uint8_t>(read_hex(p, nullptr));
    p = skip_blanks(p);
    if (*p >= '0' && *p <= '9') {
        r->shift = static_cast<uint8_t>(read_hex(p, nullptr));
        p = skip_blanks(p);
        if (*p) r->or_mask = static_cast<uint16_t>(read_hex(p, nullptr));
    }
    r->same_mnemonic = strcmp(r->mnemonic, previous_mnemonic) == 0;
    size_t length = strlen(r->mnemonic);
    if (length >= sizeof previous_mnemonic) length = sizeof previous_mnemonic - 1;
    memcpy(previous_mnemonic, r->mnemonic, length);
    previous_mnemonic[length] = 0;

    // Link rows of one mnemonic so matching walks only those rows.
    r->next_same = -1;
    uint32_t slot = mnemonic_slot(r->mnemonic);
    if (first_row[slot]) rules[last_row[slot] - 1].next_same = static_cast<int16_t>(rule_count);
    else first_row[slot] = static_cast<int16_t>(rule_count + 1);
    last_row[slot] = static_cast<int16_t>(rule_count + 1);

    if (opt.trace) {
        fprintf(stderr, "%-6s %-10s %4x %x %x  %c%c %x %x %x\n", r->mnemonic, r->pattern, r->opcode & 0xFFFF,
                r->opcode_bytes, r->arg_bytes, r->modifier >> 8, r->modifier & 0x7F, r->class_bits, r->shift, r->or_mask);
        fflush(stderr);
    }
    rule_count++;
}

void load_table(const char* name)
{
    free_rows();
    previous_mnemonic[0] = 0;
    for (uint16_t& e : mnemonic_index) e = MAX_ROWS;
    // The byte order, address unit and wildcard belong to the rows of the
    // table that set them: a table that replaces it starts from the defaults,
    // or a second table option would assemble with the first one's settings.
    tab.msfirst = 0;
    tab.unit = 1;
    tab.wildcard = '*';

    char path[2 * PATH_MAX + 2 * TEXT_SIZE];
    char file[TEXT_SIZE + 16];
    snprintf(file, sizeof file, "plex%s.tab", name);
    // Set and not empty: the tables are there and nowhere else, so a wrong
    // PLEXTABS is an error rather than some other table.  An empty value
    // counts as unset, as for PLEXOPTS.
    const char* dir = getenv("PLEXTABS");
    if (dir && !*dir) dir = nullptr;
    int n = dir ? snprintf(path, sizeof path, "%s/plex%s.tab", dir, name) : snprintf(path, sizeof path, "plex%s.tab", name);
    if (n >= static_cast<int>(sizeof path)) {
        printf("plex: table file name too long: %s\n", path);
        fatal(3, nullptr);
    }
    LineReader* r = reader_open(path);
    if (!r && !dir && errno == ENOENT) {
        char installed[2 * PATH_MAX + 2 * TEXT_SIZE];
        if (installed_table_path(file, installed, sizeof installed)) {
            r = reader_open(installed);
            if (r) snprintf(path, sizeof path, "%s", installed);
        }
    }
    if (!r) {
        report_open_failure(path);
        printf("plex: table file open error on %s\n", path);
        fatal(3, nullptr);
    }
    inputs_note(r, path, INPUT_TABLE);
    char line[MAX_LINE + 2];
    if (reader_next(r, line)) {
        char* q = strchr(line, '"');
        if (q) {
            q++;
            size_t n = strcspn(q, "\"\n");
            if (n > 255) n = 255;
            memcpy(tab.header_title, q, n);
            tab.header_title[n] = 0;
        }
    }
    while (reader_next(r, line)) {
        if (line[0] == '.') {
            if (strncmp(line + 1, "MSFIRST", 7) == 0) tab.msfirst = 1;
            if (strncmp(line + 1, "WORDADDRS", 9) == 0) tab.unit = 2;
            if (strncmp(line + 1, "ALTWILD", 7) == 0) {
                unsigned char c = static_cast<unsigned char>(line[8]);
                tab.wildcard = (c > ' ' && c < 128) ? static_cast<char>(c) : '@';
            }
            continue;
        }
        add_row(line);
    }
    for (uint16_t& e : mnemonic_index)
        if (e > rule_count) e = 0;
    reader_close(r);
}
