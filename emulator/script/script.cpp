// Headless runs: a script of timed key presses and releases, waits counted
// in executed instructions, and dumps of the PC text screen, the Atom
// screen, a screenshot and memory.  Each line becomes a few actions when
// the script is read, so that every fault in it shows before the run.
#include "emulator/script/script.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/cpu/run_budget.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/render.h"
#include "emulator/script/cp437.h"

namespace {
enum ActionKind { ACT_EVENT, ACT_LETTER_SHIFT, ACT_WAIT, ACT_TEXT, ACT_ATOM, ACT_SHOT, ACT_MEM, ACT_QUIT };

struct Action {
    ActionKind kind;
    int line;
    uint64_t number;      // scan code byte, instructions to wait, or start address;
                          // ACT_LETTER_SHIFT: bit 0 capital wanted, bit 1 release
    uint64_t length;      // mem
    std::string file;
};

// The Atom's keyboard routine scans, debounces and waits for the release;
// these spans (in instructions) let it see every key at full speed.
constexpr uint64_t DEFAULT_HOLD = 40000;
constexpr uint64_t DEFAULT_GAP = 40000;

struct Script {
    std::string path;
    std::vector<Action> actions;
    size_t next = 0;
    bool waiting = false;
    uint64_t wait_until = 0;
    bool finished = false;
};
Script script;

struct KeyName { const char* name; uint8_t code; bool extended; };
const KeyName key_names[] = {
    {"Esc", 0x01, false}, {"Enter", 0x1C, false}, {"Space", 0x39, false},
    {"Backspace", 0x0E, false}, {"Tab", 0x0F, false}, {"LShift", 0x2A, false},
    {"RShift", 0x36, false}, {"Ctrl", 0x1D, false}, {"Alt", 0x38, false},
    {"CapsLock", 0x3A, false}, {"Insert", 0x52, true}, {"Delete", 0x53, true},
    {"Home", 0x47, true}, {"End", 0x4F, true}, {"PgUp", 0x49, true}, {"PgDn", 0x51, true},
    {"Up", 0x48, true}, {"Down", 0x50, true}, {"Left", 0x4B, true}, {"Right", 0x4D, true},
    {"Minus", 0x0C, false}, {"Equals", 0x0D, false}, {"LBracket", 0x1A, false},
    {"RBracket", 0x1B, false}, {"Semicolon", 0x27, false}, {"Apostrophe", 0x28, false},
    {"Grave", 0x29, false}, {"Backslash", 0x2B, false}, {"Comma", 0x33, false},
    {"Period", 0x34, false}, {"Slash", 0x35, false},
    {"LCtrl", 0x1D, false}, {"RCtrl", 0x1D, true}, {"LAlt", 0x38, false}, {"RAlt", 0x38, true},
    {"NumLock", 0x45, false}, {"ScrollLock", 0x46, false},
    {"KP0", 0x52, false}, {"KP1", 0x4F, false}, {"KP2", 0x50, false}, {"KP3", 0x51, false},
    {"KP4", 0x4B, false}, {"KP5", 0x4C, false}, {"KP6", 0x4D, false}, {"KP7", 0x47, false},
    {"KP8", 0x48, false}, {"KP9", 0x49, false}, {"KPPeriod", 0x53, false}, {"KPEnter", 0x1C, true},
    {"KPSlash", 0x35, true}, {"KPStar", 0x37, false}, {"KPMinus", 0x4A, false}, {"KPPlus", 0x4E, false},
};
const char letter_codes[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                             0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The characters of the US layout: set-1 code and whether Shift is needed.
const char plain_row[] = "\0\x1b" "1234567890-=\b\t" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0\0\0 ";
const char shifted_row[] = "\0\0" "!@#$%^&*()_+\0\0" "QWERTYUIOP{}\0\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0\0\0\0";
constexpr int ROW_KEYS = 0x3A;

struct Typed { uint8_t code; bool shift; };

bool typed_key(char c, Typed& key) {
    if (c == '\0') return false;   // the tables' gaps are no character
    for (int code = 1; code < ROW_KEYS; code++) {
        if (plain_row[code] == c) { key = {static_cast<uint8_t>(code), false}; return true; }
        if (shifted_row[code] == c) { key = {static_cast<uint8_t>(code), true}; return true; }
    }
    return false;
}

bool key_by_name(const std::string& name, uint8_t& code, bool& extended) {
    extended = false;
    if (name.size() == 1 && isalpha(static_cast<unsigned char>(name[0]))) {
        code = static_cast<uint8_t>(letter_codes[toupper(static_cast<unsigned char>(name[0])) - 'A']);
        return true;
    }
    if (name.size() == 1 && isdigit(static_cast<unsigned char>(name[0]))) {
        code = static_cast<uint8_t>(name[0] == '0' ? 0x0B : 0x02 + (name[0] - '1'));
        return true;
    }
    if ((name[0] == 'F' || name[0] == 'f') && name.size() >= 2 && name.size() <= 3) {
        char* end;
        long number = strtol(name.c_str() + 1, &end, 10);
        if (*end == '\0' && number >= 1 && number <= 12) {
            code = static_cast<uint8_t>(number <= 10 ? 0x3B + number - 1 : 0x57 + number - 11);
            return true;
        }
    }
    for (const KeyName& entry : key_names) {
        if (strcasecmp(entry.name, name.c_str()) == 0) {
            code = entry.code;
            extended = entry.extended;
            return true;
        }
    }
    if (name.size() == 2 && isxdigit(static_cast<unsigned char>(name[0])) &&
        isxdigit(static_cast<unsigned char>(name[1]))) {
        code = static_cast<uint8_t>(strtoul(name.c_str(), nullptr, 16));
        return true;
    }
    return false;
}

}  // namespace

bool script_key_code(const char* name, uint8_t* code, bool* extended) {
    return key_by_name(name, *code, *extended);
}

namespace {
bool parse_number(const std::string& word, int base, uint64_t& value) {
    if (word.empty() || !isxdigit(static_cast<unsigned char>(word[0]))) return false;
    errno = 0;
    char* end;
    unsigned long long number = strtoull(word.c_str(), &end, base);
    if (*end != '\0' || errno != 0) return false;
    value = number;
    return true;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isspace(static_cast<unsigned char>(text[at]))) at++;
        size_t start = at;
        while (at < text.size() && !isspace(static_cast<unsigned char>(text[at]))) at++;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

void add(ActionKind kind, int line, uint64_t number = 0, uint64_t length = 0, const std::string& file = "") {
    script.actions.push_back({kind, line, number, length, file});
}

void add_key(int line, uint8_t code, bool extended, bool release) {
    if (extended) add(ACT_EVENT, line, 0xE0);
    add(ACT_EVENT, line, release ? (code | 0x80) : code);
}

bool script_error(int line, const char* what, const std::string& detail) {
    fprintf(stderr, PROGRAM_NAME ": %s line %d: %s%s\n", script.path.c_str(), line, what, detail.c_str());
    return false;
}

[[noreturn]] void run_error(const Action& action, const char* what) {
    fflush(stdout);
    fprintf(stderr, PROGRAM_NAME ": %s line %d: %s%s\n", script.path.c_str(), action.line, what, action.file.c_str());
    end_program(2);
}

void write_text_screen(const Action& action) {
    // While the Atom screen shows, the 80-column screen is the saved copy.
    const uint8_t* cells = pc_video.mode == 4 ? saved_text_screen : pc_video.ram;
    std::string text;
    for (int row = 0; row < PC_TEXT_ROWS; row++) {
        std::string line;
        for (int column = 0; column < PC_TEXT_COLUMNS; column++)
            append_cp437_utf8(line, cells[(row * PC_TEXT_COLUMNS + column) * 2]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    FILE* file = fopen(action.file.c_str(), "wb");
    if (!file) run_error(action, "cannot write ");
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    if (fclose(file) != 0 || !written) run_error(action, "cannot write ");
}

char atom_character(uint8_t code) {
    if (code & 0x40) return '#';   // semigraphics
    code &= 0x3F;                  // inverse shows as the same character
    return static_cast<char>(code < 0x20 ? code + 0x40 : code);
}

void write_atom_screen(const Action& action) {
    std::string text;
    for (int row = 0; row < 16; row++) {
        for (int column = 0; column < 32; column++)
            text += atom_character(atom_memory[0x8000 + row * 32 + column]);
        text += "\n";
    }
    FILE* file = fopen(action.file.c_str(), "wb");
    if (!file) run_error(action, "cannot write ");
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    if (fclose(file) != 0 || !written) run_error(action, "cannot write ");
}

void write_memory(const Action& action) {
    FILE* file = fopen(action.file.c_str(), "wb");
    if (!file) run_error(action, "cannot write ");
    bool written = true;
    for (uint64_t i = 0; i < action.length && written; i++)
        written = fputc(atom_memory[(action.number + i) & 0xFFFF], file) != EOF;
    if (fclose(file) != 0 || !written) run_error(action, "cannot write ");
}

void write_output(const Action& action) {
    switch (action.kind) {
    case ACT_TEXT: write_text_screen(action); break;
    case ACT_ATOM: write_atom_screen(action); break;
    case ACT_SHOT:
        if (!write_screenshot(action.file.c_str())) run_error(action, "cannot write ");
        break;
    case ACT_MEM: write_memory(action); break;
    default: break;
    }
}

// Carry out actions up to the next wait, or to the end, which quits.
void run_actions() {
    while (script.next < script.actions.size()) {
        const Action& action = script.actions[script.next++];
        switch (action.kind) {
        case ACT_EVENT:
            host_key_event(static_cast<uint8_t>(action.number));
            break;
        case ACT_LETTER_SHIFT: {
            bool caps_lock = bios_keyboard_flags_417.load() & 0x40;
            bool capital = action.number & 1;
            if (capital != caps_lock) host_key_event(action.number & 2 ? 0xAA : 0x2A);
            break;
        }
        case ACT_WAIT:
            script.waiting = true;
            script.wait_until = instructions_executed() + action.number;
            rebudget();
            return;
        case ACT_QUIT:
            script.next = script.actions.size();
            break;
        default:
            write_output(action);
            break;
        }
    }
    script.finished = true;
    script.waiting = false;
    run_control.stop_requested = true;
}

void end_pending_wait() {
    if (script.finished) end_program(0);   // nothing can come that the emulator waits for
    script.waiting = false;
    run_actions();
}

bool parse_line(const std::string& text, int line, uint64_t& hold, uint64_t& gap) {
    std::vector<std::string> words = split_words(text);
    if (words.empty() || words[0][0] == '#') return true;
    std::string command = words[0];
    for (char& c : command) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    size_t argument_count = words.size() - 1;

    if (command == "type") {
        // The text is the rest of the line after one blank, kept exactly.
        size_t start = text.find_first_not_of(" \t");
        start += 4;
        if (start < text.size()) start++;
        std::string typed = text.substr(start);
        for (size_t i = 0; i < typed.size(); i++) {
            char c = typed[i];
            if (c == '\\' && i + 1 < typed.size() && (typed[i + 1] == 'r' || typed[i + 1] == '\\')) {
                c = typed[i + 1] == 'r' ? '\r' : '\\';
                i++;
            }
            Typed key;
            if (!typed_key(c, key)) {
                // A byte of a UTF-8 sequence on its own would garble the message.
                unsigned char byte = static_cast<unsigned char>(c);
                if (byte < 0x20 || byte > 0x7E) {
                    char hex[8];
                    snprintf(hex, sizeof hex, "%02X", byte);
                    return script_error(line, "cannot type the byte ", std::string(hex) + " (not on a US keyboard)");
                }
                return script_error(line, "cannot type the character ", std::string(1, c));
            }
            // A letter's Shift depends on Caps Lock when it is typed, as on a
            // PC: with Caps Lock on (as during a run) capitals need none.
            bool letter = isalpha(static_cast<unsigned char>(c));
            uint64_t capital = isupper(static_cast<unsigned char>(c)) ? 1 : 0;
            if (letter) add(ACT_LETTER_SHIFT, line, capital);
            else if (key.shift) add(ACT_EVENT, line, 0x2A);
            add(ACT_EVENT, line, key.code);
            add(ACT_WAIT, line, hold);
            add(ACT_EVENT, line, key.code | 0x80);
            if (letter) add(ACT_LETTER_SHIFT, line, capital | 2);
            else if (key.shift) add(ACT_EVENT, line, 0xAA);
            add(ACT_WAIT, line, gap);
        }
        return true;
    }
    if (command == "press" || command == "release" || command == "key") {
        if (argument_count != 1) return script_error(line, "expected one key name after ", command);
        uint8_t code;
        bool extended;
        if (!key_by_name(words[1], code, extended)) return script_error(line, "unknown key ", words[1]);
        if (command != "release") add_key(line, code, extended, false);
        if (command == "key") add(ACT_WAIT, line, hold);
        if (command != "press") add_key(line, code, extended, true);
        if (command == "key") add(ACT_WAIT, line, gap);
        return true;
    }
    if (command == "wait" || command == "hold" || command == "gap") {
        uint64_t number;
        if (argument_count != 1 || !parse_number(words[1], 10, number) ||
            !isdigit(static_cast<unsigned char>(words[1][0])))
            return script_error(line, "bad number in ", text);
        if (command == "wait") add(ACT_WAIT, line, number);
        else if (command == "hold") hold = number;
        else gap = number;
        return true;
    }
    if (command == "text" || command == "atom" || command == "shot") {
        if (argument_count != 1) return script_error(line, "expected one file name after ", command);
        add(command == "text" ? ACT_TEXT : command == "atom" ? ACT_ATOM : ACT_SHOT, line, 0, 0, words[1]);
        return true;
    }
    if (command == "mem") {
        uint64_t start, length;
        if (argument_count != 3) return script_error(line, "expected START LENGTH FILE after ", command);
        if (!parse_number(words[1], 16, start) || !parse_number(words[2], 16, length))
            return script_error(line, "bad number in ", text);
        if (start > 0xFFFF || length > 0x10000) return script_error(line, "outside the 64K memory: ", text);
        add(ACT_MEM, line, start, length, words[3]);
        return true;
    }
    if (command == "quit") {
        if (argument_count != 0) return script_error(line, "quit takes nothing after it: ", text);
        add(ACT_QUIT, line);
        return true;
    }
    return script_error(line, "unknown command ", words[0]);
}
}  // namespace

bool load_script(const char* path) {
    script = Script{};
    script.path = path;
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, PROGRAM_NAME ": cannot read the script %s\n", path);
        return false;
    }
    uint64_t hold = DEFAULT_HOLD, gap = DEFAULT_GAP;
    std::string text;
    int line = 0;
    int c;
    bool ok = true;
    do {
        c = fgetc(file);
        if (c == '\n' || (c == EOF && !text.empty())) {
            line++;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (!parse_line(text, line, hold, gap)) ok = false;
            text.clear();
        } else if (c != EOF) {
            text += static_cast<char>(c);
        }
    } while (c != EOF && ok);
    fclose(file);
    return ok;
}

uint64_t script_wait_left() {
    if (!script.waiting) return 0;
    uint64_t now = instructions_executed();
    return script.wait_until > now ? script.wait_until - now : 0;
}

bool script_ended() { return script.finished; }

void script_wait_over() {
    if (script.finished) return;
    script.waiting = false;
    run_actions();
}

void script_poll() { end_pending_wait(); }

void script_run_until_key() {
    while (!bios_key_available()) end_pending_wait();
}

void script_finish() {
    while (script.next < script.actions.size()) {
        const Action& action = script.actions[script.next++];
        if (action.kind == ACT_QUIT) break;
        write_output(action);
    }
    script.finished = true;
}
