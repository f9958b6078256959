// plex macros: named text substitutions with up to ten parameters,
// expanded in the first statement of every line before it is parsed.
// Expansion gives each macro its turn in definition order, as the format
// describes; an index of the names by their leading word finds the next
// macro that occurs in the line, so the macros that do not occur cost
// nothing and a line costs the same with 1 or 1,000 macros defined.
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

struct Macro {
    char* name;
    char* body;
    size_t name_length;
    int next_same;            // next macro (later defined) with the same leading word, -1 at the last
};

Macro macros[MAX_MACROS];
char formals[MAX_MACRO_PARAMS][TEXT_SIZE];
int formal_count;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_word_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// ---- the index: the leading word of a name (its letters, digits and `_`
// up to anything else) to the first macro of that word.  A name can only
// match where the line holds exactly that word: the character after a
// match is no word character, and a name's first other character is none.
constexpr int INDEX_SIZE = 4096;       // power of two, well above MAX_MACROS
int16_t index_first[INDEX_SIZE];       // macro position + 1, 0 for empty
int16_t index_last[INDEX_SIZE];
// Bit n of first_and_length[c]: some macro's leading word starts with c and
// is n characters long (63: 63 or more).  Most words of a line fail this
// test and are never hashed.
uint64_t first_and_length[256];

constexpr uint8_t C_LETTER = 1, C_WORD = 2, C_STOP = 4;   // C_STOP: the end and ';'  
constexpr struct Classes {
    uint8_t of[256];
    constexpr Classes() : of()
    {
        for (int c = 0; c < 256; c++) {
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            bool word = letter || (c >= '0' && c <= '9') || c == '_';
            bool stop = c == 0 || c == ';';
            of[c] = static_cast<uint8_t>((letter ? C_LETTER : 0) | (word ? C_WORD : 0) | (stop ? C_STOP : 0));
        }
    }
} classes;

size_t word_length(const char* s)
{
    size_t n = 0;
    while (classes.of[static_cast<uint8_t>(s[n])] & C_WORD) n++;
    return n;
}

uint64_t length_bit(size_t n) { return uint64_t(1) << (n < 63 ? n : 63); }

uint32_t hash_word(const char* s, size_t n)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++) h = (h ^ static_cast<uint8_t>(s[i])) * 16777619u;
    return h;
}

// The slot of the word s[0..n), empty if the word has no macro.
uint32_t index_slot(const char* s, size_t n)
{
    uint32_t i = hash_word(s, n) & (INDEX_SIZE - 1);
    while (index_first[i]) {
        const Macro& m = macros[index_first[i] - 1];
        if (word_length(m.name) == n && memcmp(m.name, s, n) == 0) break;
        i = (i + 1) & (INDEX_SIZE - 1);
    }
    return i;
}

void index_add(int pos)
{
    Macro* m = &macros[pos];
    m->name_length = strlen(m->name);
    m->next_same = -1;
    size_t n = word_length(m->name);
    first_and_length[static_cast<uint8_t>(m->name[0])] |= length_bit(n);
    uint32_t i = index_slot(m->name, n);
    if (index_first[i]) macros[index_last[i] - 1].next_same = pos;
    else index_first[i] = static_cast<int16_t>(pos + 1);
    index_last[i] = static_cast<int16_t>(pos + 1);
}

// Whether macro m's name stands at p, as the name search below decides.
bool name_at(const Macro& m, const char* p)
{
    return is_letter(m.name[0]) && strncmp(p, m.name, m.name_length) == 0 && !is_word_char(p[m.name_length]);
}

// The first macro from `from` on whose name occurs in text, with the
// position of its first occurrence; -1 if none.  The words tried are the
// places where the name search below compares a name, the same for every
// name: in each run of word characters, from its first letter to its end.
int next_occurring(const char* text, int from, int* at)
{
    int best = -1;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    for (;;) {
        while (!(classes.of[*p] & (C_LETTER | C_STOP))) p++;
        uint8_t c = *p;
        if (classes.of[c] & C_STOP) break;
        const uint8_t* start = p;
        do p++;
        while (classes.of[*p] & C_WORD);
        size_t n = static_cast<size_t>(p - start);
        if (!(first_and_length[c] & length_bit(n))) continue;
        const char* word = reinterpret_cast<const char*>(start);
        uint32_t slot = index_slot(word, n);
        for (int j = index_first[slot] - 1; j >= 0 && (best < 0 || j < best); j = macros[j].next_same) {
            if (j >= from && name_at(macros[j], word)) {
                best = j;
                *at = static_cast<int>(word - text);
                break;
            }
        }
    }
    return best;
}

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
    Macro* m = &macros[macro_count];
    m->name = copy_text(name);
    m->body = replace_formals(copy_text(p));
    index_add(macro_count);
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
    memset(index_first, 0, sizeof index_first);
    memset(index_last, 0, sizeof index_last);
    memset(first_and_length, 0, sizeof first_and_length);
}

int macro_is_defined(const char* name)
{
    uint32_t slot = index_slot(name, word_length(name));
    for (int j = index_first[slot] - 1; j >= 0; j = macros[j].next_same)
        if (strcmp(macros[j].name, name) == 0) return 1;
    return 0;
}

namespace {

// Whether the use at pos is replaced: it must lie before the first ';'
// outside quotes and outside quotes itself.
bool replaceable(const char* text, int pos)
{
    int end = 0;
    char quote = 0;
    for (; text[end]; end++) {
        char c = text[end];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            break;
        }
    }
    if (pos >= end) return false;
    quote = 0;
    for (int j = 0; j < pos; j++) {
        char c = text[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
    }
    return !quote;
}

// Writes text to out with the use of m at pos replaced by m's body and its
// arguments.  Kept out of line: its buffers are large and most lines never
// come here.
[[gnu::noinline]] void substitute(const Macro& m, const char* text, int pos, char* out)
{
    char actual[MAX_MACRO_PARAMS][TEXT_SIZE];
    int nactual = 0;
    const char* rest = text + pos + m.name_length;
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
    char result[4 * TEXT_SIZE];
    size_t n = 0;
    auto put = [&](const char* s, size_t len) {
        if (n + len > sizeof result - 1) len = sizeof result - 1 - n;
        memcpy(result + n, s, len);
        n += len;
    };
    put(text, static_cast<size_t>(pos));
    for (const char* b = m.body; *b; b++) {
        if (b[0] == '?' && b[1] >= '0' && b[1] <= '9') {
            int k = b[1] - '0';
            if (k < nactual) put(actual[k], strlen(actual[k]));
            b++;
        } else {
            put(b, 1);
        }
    }
    put(rest, strlen(rest));
    result[n] = 0;
    if (n > MAX_LINE) {
        report_error("macro expansion too long         ", "", nullptr, 1);
        n = MAX_LINE;
        result[n] = 0;
    }
    memcpy(out, result, n + 1);
}

} // namespace

// Returns line itself when no macro changes it, otherwise out (which must
// hold TEXT_SIZE bytes) with the expanded line, cut at MAX_LINE characters.
const char* macro_expand(const char* line, char* out)
{
    if (macro_count == 0 || line[0] == '#' || line[0] == ';') return line;
    // Each macro in definition order on the line as the ones before it
    // left it; those whose name does not occur leave it unchanged.
    const char* text = line;
    int i = 0, pos = 0;
    while ((i = next_occurring(text, i, &pos)) >= 0) {
        if (replaceable(text, pos)) {
            substitute(macros[i], text, pos, out);
            text = out;
        }
        i++;
    }
    return text;
}
