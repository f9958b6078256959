// plex macros: named text substitutions with up to ten parameters,
// expanded in the first statement of every line before it is parsed.
#include "assembler/plex.h"

#include <cstdlib>
#include <cstring>

// Stores macros as text and substitutes them into source lines. macro_define splits a definition
// into name, parameters and body, and turns parameter uses in the body into marks ?0 to ?9;
// macro_expand later swaps the marks for the actual arguments. The parameter names are kept only
// for the latest definition, so macro_continue can extend just that one and must run before the
// next macro_define. Entries stay in definition order, which is also the order of expansion.
int macro_count;

namespace {

// Both strings are heap copies owned by the table and freed by macros_reset. The body holds ?k
// marks in place of parameter names.
struct Macro {
    char* name;
    char* body;
};

Macro macros[MAX_MACROS];
char formals[MAX_MACRO_PARAMS][TEXT_SIZE];
int formal_count;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_word_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// Position of the first whole-word use of name before the first ';', or -1.
int name_search(const char* text, const char* name)
{
    size_t len = strlen(name);
    // A name that does not begin with a letter is never found, whether it belongs to a macro or a
    // parameter.
    if (len == 0 || !is_letter(name[0])) return -1;
    const char* p = text;
    while (*p && *p != ';') {
        if (!is_letter(*p)) {
            p++;
            continue;
        }
        // The test of the following character keeps AB from matching ABC. Words that do not match
        // are skipped whole below, so AB is not found inside XAB either.
        if (strncmp(p, name, len) == 0 && !is_word_char(p[len])) return static_cast<int>(p - text);
        while (is_word_char(*p)) p++;
    }
    return -1;
}

char* copy_text(const char* s)
{
    char* c = strdup(s);
    if (!c) {
        fputs("Cannot malloc for string storage.\n", stdout);
        fatal(2, nullptr);
    }
    return c;
}

// Replaces every whole-word use of each formal parameter by ?k.
char* replace_formals(char* body)
{
    for (int k = 0; k < formal_count; k++) {
        size_t len = strlen(formals[k]);
        int pos;
        // The loop ends because a mark contains no letter and so cannot match again.
        while ((pos = name_search(body, formals[k])) >= 0) {
            size_t n = strlen(body);
            // The name gives way to two characters plus the terminator: x+AB with parameter AB
            // needs 4 - 2 + 3 = 5 bytes for x+?0.
            char* b = static_cast<char*>(malloc(n - len + 3));
            if (!b) fatal(2, "plex: Cannot realloc for macro definition\n");
            memcpy(b, body, static_cast<size_t>(pos));
            b[pos] = '?';
            // One digit is all a mark has room for, so there can be no more than ten parameters.
            b[pos + 1] = static_cast<char>('0' + k);
            strcpy(b + pos + 2, body + pos + len);
            free(body);
            body = b;
        }
    }
    return body;
}

void too_many(const char* message)
{
    char detail[32];
    snprintf(detail, sizeof detail, "MAXMACRO=%d", MAX_MACROS);
    report_error(message, detail, nullptr, 0);
}

// Reads one argument or parameter: up to ',', ')' or the end.
const char* read_item(const char* p, char* out)
{
    // Blanks are kept, so the second item of (a, b) begins with one. Nested parentheses are not
    // tracked: the first ')' ends the item.
    int n = 0;
    while (*p && *p != ',' && *p != ')' && n < TEXT_SIZE - 1) out[n++] = *p++;
    out[n] = 0;
    return p;
}

} // namespace

void macro_define(const char* text)
{
    if (macro_count >= MAX_MACROS) {
        too_many("maximum number of macros exceeded ");
        return;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '(' && *p != '=') p++;
    char name[TEXT_SIZE];
    size_t n = static_cast<size_t>(p - start);
    if (n >= sizeof name) n = sizeof name - 1;
    memcpy(name, start, n);
    name[n] = 0;
    if (*p == '=') p++;
    // Cleared even when no list follows, or the body would be matched against the previous macro's
    // parameters. As an example, ADD2(x,y) x+y is stored with the body ?0+?1.
    formal_count = 0;
    if (*p == '(') {
        p++;
        while (formal_count < MAX_MACRO_PARAMS) {
            p = read_item(p, formals[formal_count++]);
            if (*p == ')') {
                p++;
                break;
            }
            if (*p == 0) break;
            p++;
        }
    }
    while (*p == ' ' || *p == '\t') p++;
    // A name defined again gets a second entry; the earlier one is not replaced.
    Macro* m = &macros[macro_count];
    m->name = copy_text(name);
    m->body = replace_formals(copy_text(p));
    macro_count++;
    if (macro_count == MAX_MACROS) too_many("maximum number of macros exceeded ");
}

void macro_continue(const char* text)
{
    if (macro_count == 0) {
        too_many("Maximum number of macros exceeded ");
        return;
    }
    if (macro_count >= MAX_MACROS) too_many("Maximum number of macros exceeded ");
    // Leading blanks are dropped, so the new text joins the old body directly, with nothing in
    // between.
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    Macro* m = &macros[macro_count - 1];
    size_t a = strlen(m->body), b = strlen(p);
    char* body = static_cast<char*>(realloc(m->body, a + b + 1));
    if (!body) {
        fputs("plex: Cannot realloc for macro definition\n", stdout);
        fatal(2, nullptr);
    }
    memcpy(body + a, p, b + 1);
    // Runs over the joined body, so a parameter name split across the two lines is still
    // recognised. Marks set earlier are left as they are.
    m->body = replace_formals(body);
}

void macros_reset()
{
    for (int i = 0; i < macro_count; i++) {
        free(macros[i].name);
        free(macros[i].body);
        macros[i] = {};
    }
    macro_count = 0;
}

int macro_is_defined(const char* name)
{
    // Exact comparison, case included; conditional() strips the blanks from the name beforehand.
    for (int i = 0; i < macro_count; i++)
        if (strcmp(macros[i].name, name) == 0) return 1;
    return 0;
}

// out must hold TEXT_SIZE bytes; the result is cut at MAX_LINE characters.
void macro_expand(const char* line, char* out)
{
    snprintf(out, TEXT_SIZE, "%s", line);
    if (macro_count == 0 || line[0] == '#' || line[0] == ';') return;
    // Each entry gets one turn per line. With A defined as B and then B as 5, the line A ends up
    // as 5; defined the other way round it stays at B, because B's turn has passed.
    for (int i = 0; i < macro_count; i++) {
        // The searched part ends at the first ';' outside quotes.
        int end = 0;
        char quote = 0;
        for (; out[end]; end++) {
            char c = out[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ';') {
                break;
            }
        }
        int pos = name_search(out, macros[i].name);
        if (pos < 0 || pos >= end) continue;
        // Finds out whether the match lies inside a quoted string; if so, the macro is passed over
        // for this line.
        quote = 0;
        for (int j = 0; j < pos; j++) {
            char c = out[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            }
        }
        if (quote) continue;

        char actual[MAX_MACRO_PARAMS][TEXT_SIZE];
        int nactual = 0;
        const char* rest = out + pos + strlen(macros[i].name);
        // The parenthesis must follow the name directly; after a blank it is ordinary text and the
        // macro gets no arguments.
        if (*rest == '(') {
            rest++;
            while (nactual < MAX_MACRO_PARAMS) {
                rest = read_item(rest, actual[nactual++]);
                if (*rest == ')') {
                    rest++;
                    break;
                }
                if (*rest == 0) break;
                rest++;
            }
        }
        // Built apart from out, because rest still points into out while the result grows.
        char result[4 * TEXT_SIZE];
        size_t n = 0;
        auto put = [&](const char* s, size_t len) {
            if (n + len > sizeof result - 1) len = sizeof result - 1 - n;
            memcpy(result + n, s, len);
            n += len;
        };
        put(out, static_cast<size_t>(pos));
        for (const char* b = macros[i].body; *b; b++) {
            if (b[0] == '?' && b[1] >= '0' && b[1] <= '9') {
                int k = b[1] - '0';
                // A parameter without an argument expands to nothing: ?0+?1 called with (3) gives
                // 3+.
                if (k < nactual) put(actual[k], strlen(actual[k]));
                b++;
            } else {
                put(b, 1);
            }
        }
        put(rest, strlen(rest));
        result[n] = 0;
        if (n > MAX_LINE) {
            // The last argument limits the message to pass 2, as the same line is expanded in both
            // passes.
            report_error("macro expansion too long         ", "", nullptr, 1);
            n = MAX_LINE;
            result[n] = 0;
        }
        memcpy(out, result, n + 1);
    }
}
