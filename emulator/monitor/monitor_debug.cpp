// The monitor's debugger commands, on letters the maintenance commands
// leave free: k (breakpoints, watchpoints, catches), n, o and a (step over,
// step out, run to), i (history), y (who wrote a byte), m (symbols) and
// vs/vl (save states).  Numbers are hexadecimal, counts decimal.
#include "emulator/monitor/monitor_debug.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/watch.h"
#include "emulator/monitor/breakpoints.h"
#include "emulator/monitor/debugger.h"
#include "emulator/monitor/monitor_session.h"
#include "emulator/monitor/save_state.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/console.h"

namespace {
// Five lines, so that the whole help still fits the 25 rows of the screen.
const char* const help_lines[] = {
    "  k [<addr> [<cond>] [#<n>]] break at;  kr|kw|ka <addr>[-<end>] watch\r\n",
    "  k  list;  kon|koff|kdel <n|*>  enable|disable|delete;  kbrk, kint\r\n",
    "  n  step over;  o  step out;  a <addr>  run to addr;  y <addr>  who wrote\r\n",
    "  i [<count>]|on [<size>]|off  history;  iw <file>  write the history\r\n",
    "  m [<file>]  load symbols;  vs <file>, vl <file>  save, load state\r\n",
    "\r\n",
};

// The first word of the line, lower case, and where the rest starts.
const char* split_command(const char* line, char* word, size_t size) {
    const char* at = line;
    size_t length = 0;
    while (*at && *at != ' ' && *at != '\t') {
        // A word longer than the buffer is cut, with one byte kept for the terminator, but the
        // scan still runs to the blank. With size 16, a word of 20 letters gives its first 15, and
        // the rest of the line starts after all 20.
        if (length + 1 < size) word[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
        at++;
    }
    word[length] = '\0';
    while (*at == ' ' || *at == '\t') at++;
    return at;
}

// The argument after the letter: "a1234", "a 1234" and "a PRINT" alike.
const char* after_letter(const char* line) {
    // The first character is skipped unseen, so the line must hold at least the letter.
    // monitor_debug_command sees to that by putting the letter in place of an empty line.
    const char* at = line + 1;
    while (*at == ' ' || *at == '\t') at++;
    return at;
}

void trim_end(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) text[--length] = '\0';
}

// The command word and its argument, the argument's trailing blanks gone.
void split_argument(const char* line, char* word, size_t word_size, char* argument, size_t argument_size) {
    std::snprintf(argument, argument_size, "%s", split_command(line, word, word_size));
    trim_end(argument);
}

bool parse_decimal(const char* text, long* value) {
    // strtol would take leading blanks, a sign or an empty text as a number; asking for a digit
    // first refuses all three.
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    char* end;
    *value = std::strtol(text, &end, 10);
    // "12x" fails here, but *value is already 12 by then, so a caller must not use it after a
    // false return.
    return *end == '\0';
}

void list_breakpoints() {
    console_puts("\r\n");
    int shown = 0;
    for (int n = 1; n <= BREAKPOINT_MAX; n++) {
        // The numbers shown are the slot positions plus one, so deleting number 2 leaves a gap in
        // the list and number 3 keeps its name for kon, koff and kdel.
        if (!breakpoints[n - 1].used) continue;
        char text[200];
        breakpoint_describe(n, text, sizeof text);
        console_printf("%s\r\n", text);
        shown++;
    }
    if (shown == 0) console_puts("No breakpoints\r\n");
    console_printf("Stop at BRK %s, at interrupts %s\r\n", debugger_catches_brk() ? "ON" : "OFF",
                   debugger_catches_interrupts() ? "ON" : "OFF");
}

void define(BreakKind kind, const char* text) {
    char error[160];
    // Zero means the definition was refused and the reason is in error. A positive result is the
    // breakpoint's number, read back through breakpoint_describe so the user sees what was stored.
    int n = breakpoint_define(kind, text, error, sizeof error);
    if (n == 0) console_printf("\r\n** %s **\r\n", error);
    else {
        char description[200];
        breakpoint_describe(n, description, sizeof description);
        console_printf("\r\n%s\r\n", description);
    }
}

void manage(const char* word, const char* argument) {
    long n = 0;
    // A star skips the parsing and leaves n at 0. A typed number below 1 is refused, so 0 reaches
    // the calls below for the star alone.
    if (std::strcmp(argument, "*") != 0 && (!parse_decimal(argument, &n) || n < 1)) {
        console_printf("\r\n** %s needs a breakpoint number or * **\r\n", word);
        return;
    }
    // kon and koff share one call, the comparison with "kon" being the flag that enables or
    // disables.
    bool ok = std::strcmp(word, "kdel") == 0 ? breakpoint_delete(static_cast<int>(n))
                                              : breakpoint_enable(static_cast<int>(n), std::strcmp(word, "kon") == 0);
    if (!ok) console_printf("\r\n** No breakpoint %ld **\r\n", n);
    else console_puts("\r\n");
}

void breakpoint_command(const char* line) {
    char word[16];
    char argument[MONITOR_LINE_CHARS + 2];
    split_argument(line, word, sizeof word, argument, sizeof argument);
    // The whole first word is compared, so these commands need a blank before their argument.
    // Anything that matches none of them falls to the last branch and is read as an address to
    // stop at.
    if (std::strcmp(word, "kr") == 0) define(BREAK_READ, argument);
    else if (std::strcmp(word, "kw") == 0) define(BREAK_WRITE, argument);
    else if (std::strcmp(word, "ka") == 0) define(BREAK_ACCESS, argument);
    else if (std::strcmp(word, "kon") == 0 || std::strcmp(word, "koff") == 0 || std::strcmp(word, "kdel") == 0)
        manage(word, argument);
    else if (std::strcmp(word, "kbrk") == 0 || std::strcmp(word, "kint") == 0) {
        // debugger_set_catch takes both flags together, so both are read first and the one not
        // named is handed back as it was.
        bool brk = debugger_catches_brk(), interrupt = debugger_catches_interrupts();
        if (word[1] == 'b') brk = !brk;
        else interrupt = !interrupt;
        debugger_set_catch(brk, interrupt);
        console_printf("\r\nStop at BRK %s, at interrupts %s\r\n", brk ? "ON" : "OFF", interrupt ? "ON" : "OFF");
    } else {
        // "k", "k 2A8D ...", "k2A8D ..."
        char text[MONITOR_LINE_CHARS + 2];
        // The text is taken from the line again because in "k2A8D" the address is part of word,
        // and there it is also in lower case. after_letter keeps the typed case.
        std::snprintf(text, sizeof text, "%s", after_letter(line));
        trim_end(text);
        if (text[0] == '\0') list_breakpoints();
        else define(BREAK_EXEC, text);
    }
}

void history_command(const char* line) {
    char word[16];
    char argument[MONITOR_LINE_CHARS + 2];
    split_argument(line, word, sizeof word, argument, sizeof argument);
    console_puts("\r\n");
    if (std::strcmp(word, "iw") == 0) {
        char error[300];
        if (argument[0] == '\0') console_puts(">> No file <<\r\n");
        else if (!history_dump(argument, error, sizeof error)) console_printf("** %s **\r\n", error);
        else console_printf(">> %d instructions written to '%s'\r\n", history_count(), argument);
        return;
    }
    // For "i 20" the argument is already split off and trimmed. For "i20" or "ion" the first word
    // has swallowed it, so it is taken from behind the letter instead.
    const char* text = std::strcmp(word, "i") == 0 ? argument : after_letter(line);
    char first[16];
    const char* value = split_command(text, first, sizeof first);
    if (std::strcmp(first, "on") == 0 || std::strcmp(first, "off") == 0) {
        long size = HISTORY_DEFAULT;
        // The second letter tells "off" from "on". A size of 0 is how the history is switched off;
        // "on" without a number keeps HISTORY_DEFAULT.
        if (first[1] == 'f') size = 0;
        else if (*value && (!parse_decimal(value, &size) || size < 1000 || size > HISTORY_MAX)) {
            console_printf("** The history holds 1000 to %d instructions **\r\n", HISTORY_MAX);
            return;
        }
        history_set_size(static_cast<int>(size));
        if (size == 0) console_puts("History OFF\r\n");
        else console_printf("History ON, last %ld instructions\r\n", size);
        return;
    }
    long count = 20;
    if (*text && !parse_decimal(text, &count)) {
        console_puts("** i [<count>], i on [<size>], i off, iw <file> **\r\n");
        return;
    }
    if (history_size() == 0) {
        console_puts("History OFF (i on)\r\n");
        return;
    }
    // Asking for more than is held shows what there is. With an empty history count becomes 0 and
    // the loop does not run.
    if (count > history_count()) count = history_count();
    // The index runs down: a request for 20 prints entry 19 first and entry 0 last.
    for (long i = count - 1; i >= 0; i--) {
        char entry[128];
        history_format(history_entry(static_cast<int>(i)), entry, sizeof entry);
        console_printf("%s\r\n", entry);
    }
}

void who_wrote(const char* line) {
    uint16_t address;
    console_puts("\r\n");
    if (!symbol_parse_address(after_letter(line), &address)) {
        console_puts("** y <addr> **\r\n");
        return;
    }
    if (history_size() == 0) console_puts("Writes are not tracked (i on)\r\n");
    else if (!last_writer_known[address]) console_printf("%04X: not written since i on\r\n", address);
    else {
        const char* name = symbol_at(last_writer[address]);
        console_printf("%04X: last written by the instruction at %04X%s%s\r\n", address, last_writer[address],
                       name ? " " : "", name ? name : "");
    }
}

void symbols_command(const char* line) {
    char name[MONITOR_LINE_CHARS + 2];
    std::snprintf(name, sizeof name, "%s", after_letter(line));
    trim_end(name);
    console_puts("\r\n");
    if (name[0]) {
        char error[300];
        // The message reports how much the table grew: 120 symbols before and 150 after print 30,
        // and the line below then prints the total of 150. Without a file name just the total
        // appears.
        int before = symbols_count();
        if (!symbols_load(name, error, sizeof error)) {
            console_printf("** %s **\r\n", error);
            return;
        }
        console_printf("%d symbols loaded from '%s'\r\n", symbols_count() - before, name);
    }
    console_printf("%d symbols\r\n", symbols_count());
}

void state_command(const char* line) {
    char word[16];
    char name[MONITOR_LINE_CHARS + 2];
    split_argument(line, word, sizeof word, name, sizeof name);
    console_puts("\r\n");
    // The word must be exactly vs or vl, so "vsfile" gets the usage line, and so does Enter alone,
    // which arrives here as "v".
    if (std::strcmp(word, "vs") != 0 && std::strcmp(word, "vl") != 0) {
        console_puts("** vs <file> or vl <file> **\r\n");
        return;
    }
    if (name[0] == '\0') {
        console_puts(">> No file <<\r\n");
        return;
    }
    char error[300];
    bool ok = word[1] == 's' ? state_save(name, error, sizeof error) : state_load(name, error, sizeof error);
    if (!ok) console_printf("** %s **\r\n", error);
    else console_printf(">> State %s '%s'\r\n", word[1] == 's' ? "saved to" : "loaded from", name);
}
}  // namespace

void monitor_debug_help() {
    for (const char* line : help_lines) console_puts(line);
}

// The letter must come in upper case, as the cases are, while the line keeps its typed case. A
// letter without a case prints nothing and returns MONITOR_NOT_MINE, leaving the line to the
// caller.
MonitorStep monitor_debug_command(char letter, const char* line) {
    // Enter alone repeats the letter without its argument (n, o, i go on).
    char alone[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), '\0'};
    // The handlers look at the line just during this call, so pointing it at the local array is
    // enough.
    if (line[0] == '\0') line = alone;
    switch (letter) {
    case 'K': breakpoint_command(line); return MONITOR_STAY;
    case 'I': history_command(line); return MONITOR_STAY;
    case 'Y': who_wrote(line); return MONITOR_STAY;
    case 'M': symbols_command(line); return MONITOR_STAY;
    case 'V': state_command(line); return MONITOR_STAY;
    case 'N': debugger_step_over(); return MONITOR_RUN;
    case 'O': debugger_step_out(); return MONITOR_RUN;
    case 'A': {
        uint16_t address;
        // Nothing is set up unless the address parses, so a wrong address, or Enter alone after an
        // earlier a, prints the usage and stays in the monitor.
        if (!symbol_parse_address(after_letter(line), &address)) {
            console_puts("\r\n** a <addr> **\r\n");
            return MONITOR_STAY;
        }
        debugger_run_to(address);
        return MONITOR_RUN;
    }
    default: return MONITOR_NOT_MINE;
    }
}

void monitor_symbol_argument(char letter) {
    MonitorSession& m = monitor_session;
    if (symbols_count() == 0 || !m.has_argument || !std::strchr("DUEHGF", letter)) return;
    char word[sizeof m.line + 2];
    std::snprintf(word, sizeof word, "%s", after_letter(m.line));
    trim_end(word);
    uint16_t value;
    // A word that begins with a digit stays a number, and an unknown word leaves m.number alone. A
    // symbol called BEEF therefore wins over the hexadecimal BEEF, which can still be typed as
    // 0BEEF.
    if (word[0] && !std::isdigit(static_cast<unsigned char>(word[0])) && symbol_value(word, &value)) m.number = value;
}

bool monitor_label_word(const char* line, int index, uint16_t* value, char* next_word, size_t next_size) {
    if (symbols_count() == 0) return false;
    char copy[MONITOR_LINE_CHARS + 2];
    // strtok writes terminators into the text it splits, so it works on a copy and the caller's
    // line stays whole for its own parsing.
    std::snprintf(copy, sizeof copy, "%s", line);
    // The letter may stand right before the next word ("lfile"): word 0 is the letter alone.
    char* at = copy + 1;
    char* words[8];
    int count = 0;
    for (char* word = std::strtok(at, " \t"); word && count < 8; word = std::strtok(nullptr, " \t"))
        words[count++] = word;
    // words[0] is the word after the letter, so index 1 is the lowest accepted. In "l part.bin
    // BUFFER i" index 2 finds BUFFER in words[1], and "i" goes out as the next word.
    if (index < 1 || index > count) return false;
    const char* word = words[index - 1];
    // On any false return next_word is left untouched, so callers set their buffer to empty
    // beforehand.
    if (std::isdigit(static_cast<unsigned char>(word[0])) || !symbol_value(word, value)) return false;
    // At the end of the line the next word is an empty string, which lets monitor_load fall back
    // to type b.
    if (next_word && next_size > 0) std::snprintf(next_word, next_size, "%s", index < count ? words[index] : "");
    return true;
}
