// The symbol table of the monitor: a fixed table of names in load order and
// an index by address, so the disassembler's look-up is one array read.
#include "emulator/cpu/symbols.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emulator/cpu/opcode_table.h"

namespace {
struct Symbol {
    char name[SYMBOL_NAME_CHARS];
    uint16_t value;
};
Symbol symbols[SYMBOL_MAX];
int symbol_count = 0;
// by_address[a]: 1 + index of the symbol shown for a, 0 for none.
uint16_t by_address[0x10000];

// A dot anywhere in the name or a leading underscore makes it local: LOOP.1 and _TMP are local,
// PRINT is not.
bool is_local(const char* name) { return std::strchr(name, '.') || name[0] == '_'; }

// The entry is replaced only when a local name is shown and the new one is global. With LOOP.1,
// PRINT and PUTC loaded in that order, all at 2000, PRINT ends up shown.
void index_symbol(int index) {
    uint16_t value = symbols[index].value;
    uint16_t shown = by_address[value];
    if (shown == 0 || (is_local(symbols[shown - 1].name) && !is_local(symbols[index].name)))
        by_address[value] = static_cast<uint16_t>(index + 1);
}

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '?' ||
           c == '@';
}

// One line: "NAME  hex" or "AS NAME  S:hex"; false for anything else.
bool parse_line(char* line, char* name, uint16_t* value) {
    char* words[4];
    int count = 0;
    // strtok cuts the caller's buffer in place. Up to four words are taken, so that surplus words
    // leave a count that fails the test below.
    for (char* word = std::strtok(line, " \t\r\n"); word && count < 4; word = std::strtok(nullptr, " \t\r\n"))
        words[count++] = word;
    // Folds the AS form into the plain one: "AS PRINT C:FFE3" becomes the words PRINT and FFE3.
    // The segment letter itself is not checked.
    if (count == 3 && std::strcmp(words[0], "AS") == 0 && std::strlen(words[2]) > 2 && words[2][1] == ':') {
        words[0] = words[1];
        words[1] = words[2] + 2;
        count = 2;
    }
    if (count != 2) return false;
    for (const char* c = words[0]; *c; c++)
        if (!is_name_char(*c)) return false;
    if (!std::isalpha(static_cast<unsigned char>(words[0][0])) && words[0][0] != '_') return false;
    char* end;
    errno = 0;
    unsigned long number = std::strtoul(words[1], &end, 16);
    // strtoul alone would take a sign, so the first character must be a hex digit; errno catches a
    // number too large for it.
    if (*end != '\0' || errno != 0 || !std::isxdigit(static_cast<unsigned char>(words[1][0]))) return false;
    std::snprintf(name, SYMBOL_NAME_CHARS, "%s", words[0]);
    *value = static_cast<uint16_t>(number);
    return true;
}
}  // namespace

bool symbols_load(const char* path, char* error, size_t error_size) {
    FILE* file = std::fopen(path, "r");
    if (!file) {
        std::snprintf(error, error_size, "%s: %s", path, std::strerror(errno));
        return false;
    }
    // Entries from here on are provisional until the whole file has been read.
    int first = symbol_count;
    char line[512];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, file)) {
        number++;
        // A last line without a line feed still counts as whole; a line too long for the buffer
        // does not, and is refused instead of being read as two.
        bool whole = std::strchr(line, '\n') || std::feof(file);
        char copy[sizeof line];
        std::memcpy(copy, line, sizeof line);
        char* start = copy;
        while (*start == ' ' || *start == '\t') start++;
        if (*start == '\0' || *start == '\n' || *start == '\r' || *start == ';') continue;
        char name[SYMBOL_NAME_CHARS];
        uint16_t value;
        if (!whole || !parse_line(copy, name, &value)) {
            std::snprintf(error, error_size, "%s line %d: not a symbol (NAME  HEX)", path, number);
            ok = false;
        } else if (symbol_count == SYMBOL_MAX) {
            std::snprintf(error, error_size, "%s line %d: more than %d symbols", path, number, SYMBOL_MAX);
            ok = false;
        } else {
            std::memcpy(symbols[symbol_count].name, name, sizeof name);
            symbols[symbol_count].value = value;
            symbol_count++;
        }
    }
    // fgets returns null at a read error as well as at the end. The message is made before fclose,
    // which may change errno.
    if (ok && std::ferror(file)) {
        std::snprintf(error, error_size, "%s: %s", path, std::strerror(errno));
        ok = false;
    }
    std::fclose(file);
    if (!ok) {
        // Dropping the count is enough to undo the load, since by_address has not been touched
        // yet.
        symbol_count = first;
        return false;
    }
    for (int i = first; i < symbol_count; i++) index_symbol(i);
    return true;
}

// Both must go together: an index entry left behind would lead to a slot that a later load fills
// with another symbol.
void symbols_clear() {
    symbol_count = 0;
    std::memset(by_address, 0, sizeof by_address);
}

int symbols_count() { return symbol_count; }

// The pointer leads into the table itself, so its text can change after a clear and a new load.
const char* symbol_at(uint16_t address) {
    uint16_t shown = by_address[address];
    return shown ? symbols[shown - 1].name : nullptr;
}

// A linear search in load order, so the first loaded of equal names wins; value is left alone when
// none matches.
bool symbol_value(const char* name, uint16_t* value) {
    for (int i = 0; i < symbol_count; i++) {
        if (strcasecmp(symbols[i].name, name) == 0) {
            *value = symbols[i].value;
            return true;
        }
    }
    return false;
}

bool symbol_parse_address(const char* word, uint16_t* value) {
    if (*word == '\0') return false;
    // Symbols come first: with a symbol ADD loaded, the word ADD gives its value and not 0ADD.
    if (symbol_count > 0 && symbol_value(word, value)) return true;
    char* end;
    errno = 0;
    unsigned long number = std::strtoul(word, &end, 16);
    if (*end != '\0' || errno != 0 || !std::isxdigit(static_cast<unsigned char>(word[0])) || number > 0xFFFF)
        return false;
    *value = static_cast<uint16_t>(number);
    return true;
}

void symbols_format_instruction(const OpcodeInfo& info, unsigned v, uint16_t a, char* text, size_t size) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int length = std::snprintf(text, size, info.format, v);
#pragma GCC diagnostic pop
    // When the plain text fails or does not fit, no label is tried.
    if (length < 0 || static_cast<size_t>(length) >= size) return;
    if (info.relative == 1) {
        // The operand is a signed byte counted from the next instruction: at 2000, 05 gives 2007
        // and FE gives 2000.
        uint16_t target = v < 0x80 ? static_cast<uint16_t>(a + 2 + v) : static_cast<uint16_t>(a + 2 + v - 0x100);
        const char* name = symbol_at(target);
        if (name) std::snprintf(text + length, size - static_cast<size_t>(length), " -> %s", name);
        else std::snprintf(text + length, size - static_cast<size_t>(length), " -> #%04X", target);
        return;
    }
    const char* name = info.operand_bytes > 0 ? symbol_at(static_cast<uint16_t>(v)) : nullptr;
    char* hash = std::strchr(text, '#');
    // A # after @ marks an immediate value, which is no address even if a symbol has that number.
    if (!name || !hash || (hash > text && hash[-1] == '@')) return;
    size_t digits = info.operand_bytes == 2 ? 4 : 2;
    // Whatever follows the digits is kept. The separate string is needed because text is both
    // source and destination.
    std::string shown = std::string(text, static_cast<size_t>(hash - text)) + name + (hash + 1 + digits);
    std::snprintf(text, size, "%s", shown.c_str());
}
