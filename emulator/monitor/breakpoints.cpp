// The table of breakpoints and watchpoints and the parsing of their
// definitions and conditions.  Conditions read memory without side effects
// (memory_peek), so testing one never disturbs the machine.
#include "emulator/monitor/breakpoints.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "emulator/cpu/cpu.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/watch.h"
#include "emulator/monitor/debugger.h"
#include "emulator/cpu/symbols.h"

// Turns typed definitions into slots of a fixed table, and turns the table into the forms used for
// checking while the machine runs. breakpoint_define fills a local Breakpoint and stores it only
// once the whole text has parsed, so a bad definition leaves the table as it was. A breakpoint's
// number is its slot index plus 1, which leaves 0 free to mean failure there and "all" in
// breakpoint_delete and breakpoint_enable. These three end each successful change with
// breakpoints_changed, which rebuilds the execution bitmap and the watch ranges. Conditions are
// kept parsed and are compared with the live registers and memory when tested.
Breakpoint breakpoints[BREAKPOINT_MAX];
// One bit per address, telling only that some enabled exec breakpoint is there; which one, and its
// conditions, must be looked up in the table.
uint8_t exec_break_bits[0x10000 / 8];

namespace {
// Indexed by the breakpoint's kind, as op_names is by a condition's op, so the order must follow
// the enum values.
const char* const kind_names[] = {"exec", "read", "write", "access"};
const char* const op_names[] = {"=", "!=", "<", ">", "<=", ">="};
const char flag_names[] = "CZIDBxVN";   // bit 0 to bit 7

bool parse_op(const char*& at, uint8_t* op) {
    // Two-character operators come first: with "<" ahead of "<=", the text "<=5" would match "<"
    // and leave "=5", which parse_hex refuses.
    static const struct { const char* text; uint8_t op; } ops[] = {
        {"==", OP_EQ}, {"!=", OP_NE}, {"<>", OP_NE}, {"<=", OP_LE}, {">=", OP_GE},
        {"=", OP_EQ}, {"<", OP_LT}, {">", OP_GT},
    };
    for (const auto& o : ops) {
        size_t length = std::strlen(o.text);
        if (std::strncmp(at, o.text, length) == 0) {
            at += length;
            *op = o.op;
            return true;
        }
    }
    return false;
}

bool parse_hex(const char* text, uint16_t* value) {
    // strtoul would skip spaces and accept a sign, so the first character must be a hex digit;
    // this refuses empty text too.
    if (!std::isxdigit(static_cast<unsigned char>(*text))) return false;
    char* end;
    unsigned long number = std::strtoul(text, &end, 16);
    if (*end != '\0' || number > 0xFFFF) return false;
    *value = static_cast<uint16_t>(number);
    return true;
}

// The view points into buffer and lasts only as long as it does. Longer words are cut to size - 1
// characters.
std::string_view upper_word(const char* start, const char* end, char* buffer, size_t size) {
    size_t length = static_cast<size_t>(end - start);
    if (length >= size) length = size - 1;
    for (size_t i = 0; i < length; i++) buffer[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(start[i])));
    buffer[length] = '\0';
    return std::string_view(buffer, length);
}

uint16_t subject_value(const Condition& c) {
    switch (c.what) {
    case CONDITION_A: return cpu.a;
    case CONDITION_X: return cpu.x;
    case CONDITION_Y: return cpu.y;
    case CONDITION_SP: return cpu.sp;
    case CONDITION_P: return cpu.p;
    case CONDITION_PC: return cpu.pc;
    // For a flag, address holds the bit number in P instead of a memory address.
    case CONDITION_FLAG: return (cpu.p >> c.address) & 1;
    default: return memory_peek(c.address);
    }
}

void describe_condition(const Condition& c, char* text, size_t size) {
    // Indexed by c.what, so the six register values of the enum must start at 0 in this order.
    static const char* const names[] = {"A", "X", "Y", "SP", "P", "PC"};
    const char* op = op_names[c.op];
    if (c.what == CONDITION_FLAG) std::snprintf(text, size, "%c%s%X", flag_names[c.address], op, c.value);
    else if (c.what == CONDITION_MEMORY) std::snprintf(text, size, "[%04X]%s%02X", c.address, op, c.value);
    else std::snprintf(text, size, "%s%s%X", names[c.what], op, c.value);
}
}  // namespace

// Takes subject, operator and hex value with no spaces between: "[0200]=FF" gives
// CONDITION_MEMORY, address 0200, OP_EQ, value FF. *c is overwritten even when the result is
// false.
bool condition_parse(const char* text, Condition* c) {
    const char* at = text;
    *c = Condition{};
    char name[SYMBOL_NAME_CHARS + 2];
    if (*at == '[') {
        const char* close = std::strchr(at, ']');
        if (!close) return false;
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(close - at - 1), at + 1);
        if (!symbol_parse_address(name, &c->address)) return false;
        c->what = CONDITION_MEMORY;
        at = close + 1;
    } else {
        const char* start = at;
        while (std::isalpha(static_cast<unsigned char>(*at))) at++;
        std::string_view word = upper_word(start, at, name, sizeof name);
        static const struct { const char* name; uint8_t what; } registers[] = {
            {"A", CONDITION_A}, {"X", CONDITION_X}, {"Y", CONDITION_Y},
            {"SP", CONDITION_SP}, {"S", CONDITION_SP}, {"P", CONDITION_P}, {"PC", CONDITION_PC},
        };
        bool found = false;
        for (const auto& r : registers) {
            if (word == r.name) {
                c->what = r.what;
                found = true;
            }
        }
        // Flags are tried only after the registers and must be a single letter; the position in
        // flag_names is the bit number, so "V" gives 6.
        if (!found) {
            const char* flag = word.size() == 1 ? std::strchr(flag_names, word[0]) : nullptr;
            if (!flag || word[0] == 'x') return false;
            c->what = CONDITION_FLAG;
            c->address = static_cast<uint16_t>(flag - flag_names);
        }
    }
    if (!parse_op(at, &c->op)) return false;
    if (!parse_hex(at, &c->value)) return false;
    if (c->what == CONDITION_FLAG && c->value > 1) return false;
    // The other subjects are 8 bits wide, so a larger value could never be equal and is refused;
    // PC keeps the full 16 bits.
    if (c->what != CONDITION_PC && c->what != CONDITION_FLAG && c->value > 0xFF) return false;
    return true;
}

bool condition_holds(const Condition& c) {
    uint16_t v = subject_value(c);
    switch (c.op) {
    case OP_EQ: return v == c.value;
    case OP_NE: return v != c.value;
    case OP_LT: return v < c.value;
    case OP_GT: return v > c.value;
    case OP_LE: return v <= c.value;
    default: return v >= c.value;
    }
}

// All conditions must hold; a breakpoint without conditions passes.
bool conditions_hold(const Breakpoint& b) {
    for (int i = 0; i < b.condition_count; i++)
        if (!condition_holds(b.conditions[i])) return false;
    return true;
}

int breakpoint_define(BreakKind kind, const char* text, char* error, size_t error_size) {
    Breakpoint b{};
    b.used = b.enabled = true;
    b.kind = kind;
    b.stop_from = 1;
    // strtok and the splitting below write terminators into the text, so they work on a copy, cut
    // at 255 characters.
    char copy[256];
    std::snprintf(copy, sizeof copy, "%s", text);
    bool have_address = false;
    for (char* word = std::strtok(copy, " \t"); word; word = std::strtok(nullptr, " \t")) {
        if (!have_address) {
            // Only watchpoints take a range; for an exec breakpoint the dash stays part of the
            // address word.
            char* dash = kind == BREAK_EXEC ? nullptr : std::strchr(word, '-');
            if (dash) *dash = '\0';
            if (!symbol_parse_address(word, &b.first) ||
                (dash && !symbol_parse_address(dash + 1, &b.last))) {
                std::snprintf(error, error_size, "not an address: %s", word);
                return 0;
            }
            if (!dash) b.last = b.first;
            if (b.last < b.first) {
                std::snprintf(error, error_size, "the range ends before it starts: %s", text);
                return 0;
            }
            have_address = true;
        } else if (word[0] == '#') {
            char* end;
            unsigned long count = std::strtoul(word + 1, &end, 10);
            // A lone "#" leaves *end at the terminator, so word[1] is tested as well. The upper
            // limit keeps the count within the 32 bits of stop_from.
            if (*end != '\0' || word[1] == '\0' || count == 0 || count > 0xFFFFFFFFul) {
                std::snprintf(error, error_size, "not a hit count (#N, decimal from 1): %s", word);
                return 0;
            }
            b.stop_from = static_cast<uint32_t>(count);
        } else {
            // A word may hold several conditions joined by '&'.
            for (char* part = word; part;) {
                // Split with strchr, because a nested strtok would lose the outer loop's place.
                // "A=41&X>10" gives two conditions; a trailing '&' leaves an empty part, which
                // condition_parse refuses.
                char* amp = std::strchr(part, '&');
                if (amp) *amp = '\0';
                if (b.condition_count == CONDITION_MAX) {
                    std::snprintf(error, error_size, "at most %d conditions", CONDITION_MAX);
                    return 0;
                }
                if (!condition_parse(part, &b.conditions[b.condition_count])) {
                    std::snprintf(error, error_size, "not a condition (A=41, X>10, [0200]=FF, C=1): %s", part);
                    return 0;
                }
                b.condition_count++;
                part = amp ? amp + 1 : nullptr;
            }
        }
    }
    if (!have_address) {
        std::snprintf(error, error_size, "an address is missing");
        return 0;
    }
    // Disabled watchpoints count too, so enabling them all later still fits the WATCH_RANGE_MAX
    // ranges of breakpoints_changed.
    int watches = 0;
    for (const Breakpoint& other : breakpoints)
        if (other.used && other.kind != BREAK_EXEC) watches++;
    if (kind != BREAK_EXEC && watches >= WATCH_RANGE_MAX) {
        std::snprintf(error, error_size, "at most %d watchpoints", WATCH_RANGE_MAX);
        return 0;
    }
    // The first free slot is taken, so a deleted breakpoint's number can be given out again.
    for (int i = 0; i < BREAKPOINT_MAX; i++) {
        if (breakpoints[i].used) continue;
        breakpoints[i] = b;
        breakpoints_changed();
        return i + 1;
    }
    std::snprintf(error, error_size, "at most %d breakpoints", BREAKPOINT_MAX);
    return 0;
}

// Clearing a slot moves no other, so the remaining numbers stay valid. With n 0 the result is true
// even for an empty table.
bool breakpoint_delete(int n) {
    if (n == 0) {
        for (Breakpoint& b : breakpoints) b = Breakpoint{};
    } else {
        if (n < 1 || n > BREAKPOINT_MAX || !breakpoints[n - 1].used) return false;
        breakpoints[n - 1] = Breakpoint{};
    }
    breakpoints_changed();
    return true;
}

// Conditions, stop_from and hits are kept while a breakpoint is off.
bool breakpoint_enable(int n, bool enabled) {
    if (n == 0) {
        for (Breakpoint& b : breakpoints)
            if (b.used) b.enabled = enabled;
    } else {
        if (n < 1 || n > BREAKPOINT_MAX || !breakpoints[n - 1].used) return false;
        breakpoints[n - 1].enabled = enabled;
    }
    breakpoints_changed();
    return true;
}

int breakpoint_count() {
    int count = 0;
    for (const Breakpoint& b : breakpoints) count += b.used;
    return count;
}

// n must be 1 to BREAKPOINT_MAX, as it is not checked here.
void breakpoint_describe(int n, char* text, size_t size) {
    const Breakpoint& b = breakpoints[n - 1];
    int length = std::snprintf(text, size, "%3d %-6s %s %04X", n, kind_names[b.kind], b.enabled ? "on " : "off", b.first);
    auto add = [&](const char* format, auto... values) {
        // snprintf returns the length it wanted, so once the text is cut, length reaches size and
        // later additions do nothing.
        if (length >= 0 && static_cast<size_t>(length) < size)
            length += std::snprintf(text + length, size - static_cast<size_t>(length), format, values...);
    };
    if (b.last != b.first) add("-%04X", b.last);
    if (const char* name = symbol_at(b.first)) add(" %s", name);
    for (int i = 0; i < b.condition_count; i++) {
        char condition[32];
        describe_condition(b.conditions[i], condition, sizeof condition);
        add(" %s", condition);
    }
    if (b.stop_from > 1) add(" #%u", static_cast<unsigned>(b.stop_from));
    add("  hits %u", static_cast<unsigned>(b.hits));
}

// Must follow every change to a slot's use, enabling, kind or addresses. It rebuilds from nothing
// because breakpoints may share an address: clearing one bit on a deletion could silence another
// breakpoint.
void breakpoints_changed() {
    std::memset(exec_break_bits, 0, sizeof exec_break_bits);
    WatchRange ranges[WATCH_RANGE_MAX];
    int count = 0;
    for (int i = 0; i < BREAKPOINT_MAX; i++) {
        const Breakpoint& b = breakpoints[i];
        if (!b.used || !b.enabled) continue;
        if (b.kind == BREAK_EXEC) {
            // Address 1234 sets bit 4 of byte 0246.
            exec_break_bits[b.first >> 3] |= static_cast<uint8_t>(1 << (b.first & 7));
        } else if (count < WATCH_RANGE_MAX) {
            uint8_t kinds = b.kind == BREAK_READ ? WATCH_READ : b.kind == BREAK_WRITE ? WATCH_WRITE
                                                                                     : WATCH_READ | WATCH_WRITE;
            // The id is the breakpoint's number, so slot 4 is reported as 5.
            ranges[count++] = {b.first, b.last, kinds, static_cast<uint16_t>(i + 1)};
        }
    }
    // Called with a count of 0 as well, so that the last watchpoint's range goes when it is
    // deleted or disabled.
    debugger_set_watches(ranges, count);
}
