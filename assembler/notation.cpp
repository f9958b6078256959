// plex notation warnings (-v): numbers written as other 6502 assemblers
// write them ($41, #$41, 0x41, %1010, $ for the location counter), which the
// Atom's notation reads as something else; and the compiler-style lines of
// -u.  What counts as foreign follows the expression rules of expr.cpp.
#include "assembler/statement.h"

#include <cstring>
#include <string>

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool is_word_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
}

// A character the table's own operand patterns use (TMS7000 immediates
// are %n): such a character is the table's notation, never a foreign one.
bool table_uses(char c)
{
    for (int i = 0; i < rule_count; i++)
        if (strchr(rules[i].pattern, c)) return true;
    return false;
}

// How an immediate operand is written with this table: @#41 for the
// 6502, ##41 where the table's immediate is #* (8051, 6800, 6805, 8048).
std::string immediate_form(const std::string& hex)
{
    bool at = false, hash = false;
    for (int i = 0; i < rule_count; i++) {
        if (strstr(rules[i].pattern, "@*")) at = true;
        if (strstr(rules[i].pattern, "#*")) hash = true;
    }
    if (hash && !at) return "##" + hex;
    if (at) return "@#" + hex;
    return "#" + hex;
}

std::string to_hex(long v)
{
    char b[16];
    snprintf(b, sizeof b, "%lX", v);
    return b;
}

void warn(const std::string& written, const std::string& reading, const std::string& atom)
{
    std::string text = "'" + written + "' " + reading + "; in Atom notation write '" + atom + "'";
    report_warning(text.c_str());
}

void check_expression(const char* text)
{
    bool percent_is_table = table_uses('%');
    bool dollar_is_table = table_uses('$');
    for (const char* p = text; *p; p++) {
        if (*p == '\'') {            // a character constant: 'c' or 'c
            if (p[1]) p++;
            if (p[1] == '\'') p++;
            continue;
        }
        if (*p == '"') {             // a text argument of BYTE
            const char* close = strchr(p + 1, '"');
            if (!close) return;
            p = close;
            continue;
        }
        bool after_hash = p > text && p[-1] == '#';
        if (*p == '$' && !dollar_is_table) {
            const char* q = p + 1;
            while (is_hex(*q) || *q == '_') q++;
            std::string digits(p + 1, static_cast<size_t>(q - p - 1));
            if (digits.empty()) {
                warn("$", "is the number 0 here, not the location counter", "*");
                continue;
            }
            // Read as plex reads it: decimal digits in base 8, the rest is a label.
            long octal = 0;
            size_t k = 0;
            while (k < digits.size() && digits[k] >= '0' && digits[k] <= '9') octal = octal * 8 + (digits[k++] - '0');
            std::string reading = k == digits.size() ? "octal (#" + to_hex(octal) + ")" : "no hexadecimal number";
            if (after_hash)
                warn("#$" + digits, "is the location counter followed by $" + digits + ", " + reading + ", here",
                     immediate_form(digits));
            else warn("$" + digits, "is " + reading + " here", "#" + digits);
            p = q - 1;
            continue;
        }
        bool number_start = p == text || !is_word_char(p[-1]);
        if (*p == '0' && (p[1] == 'x' || p[1] == 'X') && is_hex(p[2]) && (number_start || after_hash)) {
            const char* q = p + 2;
            while (is_hex(*q)) q++;
            std::string digits(p + 2, static_cast<size_t>(q - p - 2));
            std::string written = std::string(p, static_cast<size_t>(q - p));
            if (after_hash) warn("#" + written, "is not an immediate hexadecimal number here", immediate_form(digits));
            else warn(written, "is 0 followed by the label " + std::string(p + 1, static_cast<size_t>(q - p - 1)) + " here",
                      "#" + digits);
            p = q - 1;
            continue;
        }
        if (*p == '%' && !percent_is_table && (p[1] == '0' || p[1] == '1')) {
            // After a value % is the remainder, and that is how plex reads
            // #%0101: the location counter modulo 101.
            const char* q = p + 1;
            long v = 0;
            while (*q == '0' || *q == '1') v = v * 2 + (*q++ - '0');
            std::string written(p, static_cast<size_t>(q - p));
            if (after_hash) {
                warn("#" + written, "is the location counter modulo " + written.substr(1) + " here",
                     immediate_form(to_hex(v)));
            } else {
                const char* b = p;
                while (b > text && (b[-1] == ' ' || b[-1] == '\t')) b--;
                bool after_value = b > text && (is_word_char(b[-1]) || b[-1] == ')' || b[-1] == '\'');
                if (!after_value) warn(written, "is binary only where a value is expected", "#" + to_hex(v));
            }
            p = q - 1;
        }
    }
}

} // namespace

void notation_check(const Statement* st)
{
    if (!opt.notation_warnings || run.pass != 2 || run.skipping || st->error) return;
    if (st->kind == ST_INSTRUCTION) {
        check_expression(st->operand);
        return;
    }
    if (st->kind != ST_DIRECTIVE) return;
    switch (st->directive) {
    case D_ORG:
    case D_EQU:
    case D_SET:
    case D_BLOCK:
    case D_IF:
        check_expression(st->operand);
        break;
    case D_BYTE:
    case D_WORD:
        for (int i = 0; i < st->nargs; i++) check_expression(st->args[i]);
        break;
    default: break;
    }
}

void report_unix_style(const char* kind, const char* message, const char* detail, const char* file)
{
    std::string m = message;
    while (!m.empty() && m.back() == ' ') m.pop_back();
    if (detail && detail[0]) m += std::string(" ") + detail;
    // Errors of expressions name no file in the usual line; here the line
    // number needs its file, the one being read.
    const char* where = file && file[0] ? file : run.current_file ? run.current_file : run.file_names[0];
    fprintf(stderr, "%s:%d: %s: %s\n", where, run.line_number, kind, m.c_str());
}

void report_warning(const char* text)
{
    const char* file = run.current_file ? run.current_file : run.file_names[0];
    char line[4 * TEXT_SIZE];
    snprintf(line, sizeof line, "plex: warning: %s Line %04d in %s\n", text, run.line_number, file);
    if (opt.unix_errors) report_unix_style("warning", text, "", file);
    else write_console(line);
    write_listing(line);
}
