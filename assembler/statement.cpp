// plex statement syntax in the Atom's notation: label in the first column,
// `\` starts a comment, `;` separates statements; directive names and the
// preparation of their operands (argument lists, quoted texts).
#include "assembler/statement.h"

#include <cstring>

namespace {

// Splits one statement at a time off a source line into a Statement, without evaluating or
// encoding anything. parse_statement takes the label, the mnemonic and the operand; a mnemonic
// starting with a letter takes the instruction path, anything else the directive path, where
// lookup_directive numbers it and the operand may be unquoted or cut into arguments. Those
// arguments point into static buffers shared by all calls, so they must be used before the next
// BYTE or WORD is parsed. The names here are indexed by enum Directive and must stay in its order.
const char* const directive_names[D_COUNT] = {
    "BYTE", "ORG", "EQU", "END", "TEXT", "EJECT", "WORD", "LIST", "NOLIST", "INCLUDE", "PAGE",
    "NOPAGE", "TITLE", "IFDEF", "ENDIF", "IFNDEF", "ELSE", "DEFINE", "IF", "=", "*=",
    "$=", "ADDINSTR", "BLOCK", "DS", "DB", "DW", "DEFCONT", "CODES", "NOCODES", "SET",
    "EXPORT", "LSFIRST", "MSFIRST", "NSEG", "CSEG", "BSEG", "XSEG", "DSEG", "SYM", "AVSYM", "UNDEF",
    "MODULE",
};

char arg_work[TEXT_SIZE];
// One row per argument made from a quoted character; the longest text, -128, takes five of the
// eight bytes.
char char_args[MAX_ARGS][8];

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// What each character ends or is, looked up once per character of every
// line in both passes.
constexpr uint8_t C_FIELD_END = 1;     // the end, blank, tab, `\`, line feed, `:`
constexpr uint8_t C_OPERAND_END = 2;   // the end, line feed, `;`, `\`
constexpr uint8_t C_BLANK = 4;         // as is_blank
constexpr struct Classes {
    uint8_t of[256];
    constexpr Classes() : of()
    {
        for (int c = 0; c < 256; c++) {
            bool field_end = c == 0 || c == ' ' || c == '\t' || c == '\\' || c == '\n' || c == ':';
            bool operand_end = c == 0 || c == '\n' || c == ';' || c == '\\';
            bool blank = c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
            of[c] = static_cast<uint8_t>((field_end ? C_FIELD_END : 0) | (operand_end ? C_OPERAND_END : 0) |
                                         (blank ? C_BLANK : 0));
        }
    }
} classes;

// The cast keeps characters from 0x80 up, negative where char is signed, inside the table.
uint8_t class_of(char c) { return classes.of[static_cast<uint8_t>(c)]; }

constexpr struct UpperCase {
    char of[256];
    constexpr UpperCase() : of()
    {
        for (int c = 0; c < 256; c++) of[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
} upper_case;

// A label or mnemonic field: up to a blank, `\`, line feed, `:` or the end,
// or up to and including an `=`.
const char* take_field(const char* p, char* out)
{
    int n = 0;
    while (!(class_of(*p) & C_FIELD_END)) {
        out[n++] = *p;
        // `*=2900` gives `*=` here and leaves `2900` for the operand, with no blank needed between
        // them.
        if (*p++ == '=') break;
    }
    out[n] = 0;
    return p;
}

// An instruction's mnemonic, as take_field takes it but in upper case,
// with its key gathered in a register on the way.
const char* take_mnemonic(const char* p, Statement* st)
{
    int n = 0;
    uint64_t head = 0;
    while (!(class_of(*p) & C_FIELD_END)) {
        char c = upper_case.of[static_cast<uint8_t>(*p)];
        st->mnemonic[n] = c;
        // Must pack the bytes as mnemonic_slot in table.cpp does, or the table lookup misses: LDA
        // gives 0x41444C with length 3.
        if (n < 8) head |= uint64_t(static_cast<uint8_t>(c)) << (8 * n);
        n++;
        if (*p++ == '=') break;
    }
    st->mnemonic[n] = 0;
    st->mnemonic_head = head;
    st->mnemonic_length = n;
    return p;
}

// Drops one leading `.` or `#`, compares in upper case and folds aliases into their base number:
// `.db` matches D_DB and returns D_BYTE. An unknown name gives -1.
int lookup_directive(const char* mnemonic)
{
    const char* m = mnemonic;
    if (strcmp(m, "=") != 0 && strcmp(m, "*=") != 0 && strcmp(m, "$=") != 0 && (*m == '.' || *m == '#')) m++;
    char up[TEXT_SIZE];
    int n = 0;
    for (; m[n] && n < TEXT_SIZE - 1; n++) up[n] = (m[n] >= 'a' && m[n] <= 'z') ? static_cast<char>(m[n] - 32) : m[n];
    up[n] = 0;
    for (int i = 0; i < D_COUNT; i++)
        if (strcmp(up, directive_names[i]) == 0) {
            switch (i) {
            case D_EQU_ALIAS: return D_EQU;
            case D_ORG_STAR:
            case D_ORG_DOLLAR: return D_ORG;
            case D_DS: return D_BLOCK;
            case D_DB: return D_BYTE;
            case D_DW: return D_WORD;
            default: return i;
            }
        }
    return -1;
}

// Unquotes src into dst; returns the length and where the text ended.
int unquote_from(const char* src, char* dst, const char** end)
{
    const char* p = src;
    while (is_blank(*p)) p++;
    if (*p == '"') p++;
    int n = 0;
    while (*p && *p != '"') {
        char c = *p++;
        if (c == '\\' && *p) {
            char e = *p++;
            switch (e) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            default:
                // Octal needs a first digit of 0 to 3, so that the value fits a byte: `\101` is 64
                // + 0 + 1 = 65, an `A`.
                if (e >= '0' && e <= '3' && p[0] && p[1]) {
                    c = static_cast<char>((e - '0') * 64 + (p[0] - '0') * 8 + (p[1] - '0'));
                    p += 2;
                } else {
                    c = e;
                }
                break;
            }
        }
        dst[n++] = c;
    }
    // An escape such as `\000` can put a zero inside the text, so the returned length, not this
    // terminator, tells where it ends.
    dst[n] = 0;
    if (end) *end = *p == '"' ? p + 1 : p;
    return n;
}

// Cuts a copy of the operand at its commas, so st->operand stays whole. A quoted text becomes one
// argument per character, written as a signed decimal: `1,"AB"` gives 1, 65 and 66. Nothing
// between two commas makes an empty argument, but a trailing comma adds none.
void split_args(Statement* st)
{
    snprintf(arg_work, sizeof arg_work, "%s", st->operand);
    st->nargs = 0;
    char* p = arg_work;
    // Every argument beyond the 31st is reported on its own and dropped.
    auto add = [&](char* text) {
        if (st->nargs + 1 >= MAX_ARGS + 1) {
            report_error("Maximum number of args exceeded.", "", nullptr, 0);
            return;
        }
        st->args[st->nargs++] = text;
    };
    for (;;) {
        while (is_blank(*p)) p++;
        if (*p == 0) break;
        if (*p == '"') {
            char text[TEXT_SIZE];
            const char* end;
            int n = unquote_from(p, text, &end);
            for (int i = 0; i < n; i++) {
                // char_args has no row for nargs == MAX_ARGS, so once the list is full
                // add(nullptr) just reports.
                if (st->nargs < MAX_ARGS) {
                    snprintf(char_args[st->nargs], sizeof char_args[0], "%d", static_cast<int8_t>(text[i]));
                    add(char_args[st->nargs]);
                } else {
                    add(nullptr);
                }
            }
            // Whatever stands between the closing quote and the next comma is dropped.
            p = const_cast<char*>(end);
            while (*p && *p != ',') p++;
            if (*p == ',') p++;
            continue;
        }
        char* start = p;
        // A comma inside either kind of quote belongs to the argument, as in `','`.
        char quote = 0;
        while (*p) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            } else if (*p == ',') {
                break;
            }
            p++;
        }
        bool more = *p == ',';
        *p = 0;
        add(start);
        if (!more) break;
        p++;
    }
}

} // namespace

// Unquotes in place by way of tmp; the copy goes by length, so a zero byte from an escape does not
// cut it short.
int unquote(char* text)
{
    char tmp[TEXT_SIZE];
    int n = unquote_from(text, tmp, nullptr);
    memcpy(text, tmp, static_cast<size_t>(n) + 1);
    return n;
}

// The fields upper, operand_length, mnemonic_head and mnemonic_length are written for instructions
// alone; for other kinds they keep what was there, so check kind before using them.
int parse_statement(const char* text, const char* text_end, Statement* st, int* line_done)
{
    const char* p = text;
    st->source = text;
    st->kind = ST_LABEL_ONLY;
    st->directive = -1;
    st->error = 0;
    st->label[0] = st->mnemonic[0] = st->operand[0] = st->detail[0] = 0;
    st->nargs = 0;
    st->byte_count = 0;
    st->text_length = 0;
    *line_done = 0;

    // A `;` as the very first character makes the rest of the line a comment; after a blank or a
    // label it separates statements.
    if (*p == ';') {
        st->kind = ST_COMMENT;
        *line_done = 1;
        return static_cast<int>(text_end - text);
    }
    if (is_letter(*p) || *p == '_') {
        p = take_field(p, st->label);
        if (*p == ':') p++;
    }
    while (*p == ' ' || *p == '\t') p++;
    // A label alone, or nothing, stands before the separator: the line goes on after the `;`, so
    // *line_done stays 0.
    if (*p == ';') return static_cast<int>(p + 1 - text);

    // The first character decides the path: `.BYTE`, `=` and `*=` are directives, while a plain
    // `BYTE` is taken as an instruction.
    bool instruction = is_letter(*p);
    p = instruction ? take_mnemonic(p, st) : take_field(p, st->mnemonic);
    while (is_blank(*p)) p++;
    int n = 0;
    if (instruction) {
        while (!(class_of(*p) & C_OPERAND_END)) {
            // Blanks vanish from an instruction's operand, so `3000 , X` becomes `3000,X`; one
            // directly between single quotes stays, as it is the character meant by `#' '`.
            if ((class_of(*p) & C_BLANK) && !(p > text && p[-1] == '\'' && p[1] == '\'')) {
                p++;
                continue;
            }
            char c = *p++;
            st->operand[n] = c;
            st->upper[n++] = upper_case.of[static_cast<uint8_t>(c)];
        }
        st->upper[n] = 0;
        st->operand_length = n;
    } else {
        bool quoted = false;
        // Directives keep their blanks, and `;` or `\` inside double quotes is text. A quote left
        // open still stops at the line feed.
        while (*p && *p != '\n' && (quoted || (*p != ';' && *p != '\\'))) {
            if (*p == '"') quoted = !quoted;
            st->operand[n++] = *p++;
        }
    }
    st->operand[n] = 0;
    int consumed;
    if (*p == ';') {
        consumed = static_cast<int>(p + 1 - text);
    } else {
        *line_done = 1;
        consumed = static_cast<int>(text_end - text);
    }

    // The kind stays ST_LABEL_ONLY, also for an empty line or one holding just a `\` comment.
    if (st->mnemonic[0] == 0) return consumed;
    if (instruction) {
        st->kind = ST_INSTRUCTION;
        return consumed;
    }
    st->kind = ST_DIRECTIVE;
    // Keeps the name as written, prefix included, since directive holds only the base number.
    snprintf(st->detail, sizeof st->detail, "%s", st->mnemonic);
    st->directive = lookup_directive(st->mnemonic);
    if (st->directive < 0) {
        st->error = 1;
        return consumed;
    }
    switch (st->directive) {
    case D_BYTE:
        split_args(st);
        // split_args has already spread quoted texts, so each of their characters counts as one
        // byte.
        st->byte_count = st->nargs;
        break;
    case D_WORD:
        split_args(st);
        // `.WORD "AB"` makes two arguments and so four bytes.
        st->byte_count = 2 * st->nargs;
        break;
    case D_TEXT:
        st->text_length = unquote(st->operand);
        st->byte_count = st->text_length;
        break;
    case D_INCLUDE:
    case D_TITLE:
    case D_SYM:
    case D_AVSYM:
        unquote(st->operand);
        break;
    // Other operands stay as written, quotes and blanks included.
    default:
        break;
    }
    return consumed;
}
