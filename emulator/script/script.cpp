// Headless runs: a script of timed key presses and releases, waits counted
// in executed instructions, and dumps of the PC text screen, the Atom
// screen, a screenshot and memory.  Each line becomes a few actions when
// the script is read, so that every fault in it shows before the run.
#include "emulator/script/script.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dosnames/whole_file.h"
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_budget.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/field_sync.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/speaker.h"
#include "emulator/machine/video.h"
#include "emulator/monitor/breakpoints.h"
#include "emulator/monitor/debugger.h"
#include "emulator/monitor/save_state.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/render.h"
#include "emulator/script/cp437.h"
#include "emulator/state/input_files.h"
#include "emulator/script/sound_file.h"

namespace {
// run_actions dispatches on these. A kind that its switch does not name goes to write_output,
// which ignores those it does not know either, so a new kind needs a case in one of the two or its
// script line does nothing.
enum ActionKind { ACT_EVENT, ACT_LETTER_SHIFT, ACT_WAIT, ACT_FRAMES, ACT_TEXT, ACT_ATOM, ACT_SHOT, ACT_MEM, ACT_SOUND,
                  ACT_QUIT,
                  ACT_BREAK, ACT_CLEAR, ACT_UNTIL, ACT_REGS, ACT_SAVE_STATE, ACT_LOAD_STATE, ACT_SYMBOLS, ACT_TYPE };
// ACT_TYPE: file = the text to type (escapes resolved), number = hold,
// length = gap; its keys are made as it is typed, so that a long line
// costs its own length in memory and no more.
// ACT_BREAK: number = BreakKind, file = the definition; ACT_UNTIL: number =
// the limit, length = UntilKind, file = its argument; ACT_REGS: file, then
// the ranges in `ranges`.

struct Action {
    // The order of the fields matters: add and the `regs` command fill an Action by position.
    ActionKind kind;
    int line;
    uint64_t number;      // scan code byte, instructions to wait, or start address;
                          // ACT_LETTER_SHIFT: bit 0 capital wanted, bit 1 release
    uint64_t length;      // mem
    std::string file;
    // Each start is at most FFFF and each length at most 10000 hex, as parse_line checks; a range
    // that runs past FFFF goes on at 0000 when it is dumped.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;   // regs: memory to add (start, length)
};

// The Atom's keyboard routine scans, debounces and waits for the release;
// these spans (in instructions) let it see every key at full speed.
constexpr uint64_t DEFAULT_HOLD = 40000;
// The pause after a key's release. Both spans are only starting values: `hold` and `gap` lines
// change them for the lines that follow.
constexpr uint64_t DEFAULT_GAP = 40000;

// The whole state of a script's run. load_script resets it and fills `actions`; from then on the
// list does not grow, so `until` and the Action references held during the run stay valid.
struct Script {
    std::string path;
    std::vector<Action> actions;
    // Index of the next action to carry out. It is moved on before the action runs, so a return
    // from run_actions resumes after it.
    size_t next = 0;
    bool waiting = false;
    // A count of executed instructions, or of processor cycles when waiting_cycles is set. Whoever
    // sets one must set the other, or script_wait_left measures against the wrong counter.
    uint64_t wait_until = 0;
    bool waiting_cycles = false;   // `frames`: wait_until is a processor cycle
    bool sound = false;            // the script records the speaker
    const Action* until = nullptr;   // the run-until being waited for
    bool finished = false;
    // Together with key_down this is the place within an ACT_TYPE line, which run_actions enters
    // again after each wait. type_next puts both back to zero at the end of the text, ready for
    // the next `type` line.
    size_t typed = 0;                // ACT_TYPE: characters typed so far
    bool key_down = false;           // ACT_TYPE: the character's key is down
};
// A script file is read whole; no hand-made or generated script comes near.
constexpr long SCRIPT_MOST_BYTES = 16L << 20;
Script script;

// `code` is the make code; the release is the same code with bit 7 set. `extended` asks for an E0
// byte before either of them.
struct KeyName { const char* name; uint8_t code; bool extended; };
// Looked up without regard to case. Keypad keys share codes with the extended keys, so only the
// flag tells them apart: Insert and KP0 are both 52, Insert with E0 before it.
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
// Indexed by letter, A first: B is entry 1, code 30.
const char letter_codes[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                             0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The characters of the US layout: set-1 code and whether Shift is needed.
const char plain_row[] = "\0\x1b" "1234567890-=\b\t" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0\0\0 ";
// Must stay in step with plain_row, as the index into both is the scan code: entry 02 is '1' there
// and '!' here. A zero marks a key that gives no character.
const char shifted_row[] = "\0\0" "!@#$%^&*()_+\0\0" "QWERTYUIOP{}\0\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0\0\0\0";
// One more than the highest code in the rows, the space bar's 39.
constexpr int ROW_KEYS = 0x3A;

struct Typed { uint8_t code; bool shift; };

// Searches the rows backwards, from character to scan code: '!' is found at index 2 of shifted_row
// and gives code 02 with Shift. `key` is left as it was when the character is on neither row.
bool typed_key(char c, Typed& key) {
    if (c == '\0') return false;   // the tables' gaps are no character
    for (int code = 1; code < ROW_KEYS; code++) {
        if (plain_row[code] == c) { key = {static_cast<uint8_t>(code), false}; return true; }
        if (shifted_row[code] == c) { key = {static_cast<uint8_t>(code), true}; return true; }
    }
    return false;
}

// The forms are tried in a fixed order, and the first that fits wins: letter, digit, function key,
// name, two hex digits. So F1 is the function key and not the code F1, while F0, which is no
// function key, falls through to the hex form.
bool key_by_name(const std::string& name, uint8_t& code, bool& extended) {
    extended = false;
    if (name.size() == 1 && isalpha(static_cast<unsigned char>(name[0]))) {
        code = static_cast<uint8_t>(letter_codes[toupper(static_cast<unsigned char>(name[0])) - 'A']);
        return true;
    }
    if (name.size() == 1 && isdigit(static_cast<unsigned char>(name[0]))) {
        // The digit row runs 1 to 9 and then 0: '1' is 02, '9' is 0A and '0' is 0B.
        code = static_cast<uint8_t>(name[0] == '0' ? 0x0B : 0x02 + (name[0] - '1'));
        return true;
    }
    if ((name[0] == 'F' || name[0] == 'f') && name.size() >= 2 && name.size() <= 3) {
        char* end;
        long number = strtol(name.c_str() + 1, &end, 10);
        if (*end == '\0' && number >= 1 && number <= 12) {
            // The codes are in two runs, because 45 and 46 belong to NumLock and ScrollLock: F10
            // gives 3B + 9 = 44, F11 gives 57 and F12 gives 58.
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
    // A raw scan code, for keys without a name. It comes last so that it cannot hide a name, and
    // it never carries the E0 prefix.
    if (name.size() == 2 && isxdigit(static_cast<unsigned char>(name[0])) &&
        isxdigit(static_cast<unsigned char>(name[1]))) {
        code = static_cast<uint8_t>(strtoul(name.c_str(), nullptr, 16));
        return true;
    }
    return false;
}

}  // namespace

// Gives code outside this file the same key names as the script. `name` must not be null. On
// failure `*code` is untouched, but `*extended` has been set to false.
bool script_key_code(const char* name, uint8_t* code, bool* extended) {
    return key_by_name(name, *code, *extended);
}

namespace {
bool parse_number(const std::string& word, int base, uint64_t& value) {
    // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number;
    // asking for a digit first rules both out. A hex letter that gets past this in base 10 is
    // caught below, because strtoull stops in front of it.
    if (word.empty() || !isxdigit(static_cast<unsigned char>(word[0]))) return false;
    errno = 0;
    char* end;
    unsigned long long number = strtoull(word.c_str(), &end, base);
    // The whole word must be used up, and a number too large for 64 bits is refused through errno,
    // which is why errno is cleared before the call. `value` is written only on success.
    if (*end != '\0' || errno != 0) return false;
    value = number;
    return true;
}

// Quotes have no meaning here, so a file name in a script cannot contain a blank. Commands that
// keep blanks, `type` and `until text`, go back to the raw line.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isspace(static_cast<unsigned char>(text[at]))) at++;
        size_t start = at;
        while (at < text.size() && !isspace(static_cast<unsigned char>(text[at]))) at++;
        // Blanks at the end of the text leave an empty stretch, which is not a word.
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

void add(ActionKind kind, int line, uint64_t number = 0, uint64_t length = 0, const std::string& file = "") {
    script.actions.push_back({kind, line, number, length, file, {}});
}

// The prefix goes before the release as well as the press: Left is E0 4B going down and E0 CB
// coming up.
void add_key(int line, uint8_t code, bool extended, bool release) {
    if (extended) add(ACT_EVENT, line, 0xE0);
    add(ACT_EVENT, line, release ? (code | 0x80) : code);
}

// Returns false so that parse_line can report and fail in one statement; load_script then stops
// reading at that line.
bool script_error(int line, const char* what, const std::string& detail) {
    fprintf(stderr, PROGRAM_NAME ": %s line %d: %s%s\n", script.path.c_str(), line, what, detail.c_str());
    return false;
}


// The action's `file` is printed straight after `what`, so `what` has to end with its own ": ".
// Standard output is flushed first so that what the run has already printed comes before the
// message.
[[noreturn]] void run_error(const Action& action, const char* what) {
    fflush(stdout);
    fprintf(stderr, PROGRAM_NAME ": %s line %d: %s%s\n", script.path.c_str(), action.line, what, action.file.c_str());
    end_program(2);
}

// An output the run still reads or writes (VANDOR.INI, this script, a disk
// image, the printer output) is refused; any other file is replaced whole,
// or left as it was when the write fails.
void check_output(const Action& action, const char* role) {
    char text[8600];
    if (!input_files_conflict(action.file.c_str(), action.file.c_str(), role, false, text, sizeof text)) return;
    fflush(stdout);
    fprintf(stderr, "%s", text);
    end_program(2);
}

[[noreturn]] void write_error(const Action& action) {
    // Taken before anything else, since flushing and printing may change errno. For the same
    // reason callers come here directly after the failed write.
    const char* cause = strerror(errno);
    fflush(stdout);
    fprintf(stderr, PROGRAM_NAME ": %s line %d: cannot write %s: %s\n", script.path.c_str(), action.line,
            action.file.c_str(), cause);
    end_program(2);
}

// The check must come first: once the file is replaced, an input the run still needs would be
// gone.
void write_whole(const Action& action, const char* role, const void* data, size_t size) {
    check_output(action, role);
    if (!whole_file_write(action.file.c_str(), data, size)) write_error(action);
}

void write_text_screen(const Action& action) {
    // While the Atom screen shows, the 80-column screen is the saved copy.
    const uint8_t* cells = pc_video.mode == 4 ? saved_text_screen : pc_video.ram;
    std::string text;
    for (int row = 0; row < PC_TEXT_ROWS; row++) {
        std::string line;
        // A cell is two bytes, the character and then its attribute, so only even offsets are
        // read: with 80 columns, row 1 column 2 is cell 82, at byte 164.
        for (int column = 0; column < PC_TEXT_COLUMNS; column++)
            append_cp437_utf8(line, cells[(row * PC_TEXT_COLUMNS + column) * 2]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // A blank row still gives an empty line, so line numbers in the dump match screen rows.
        text += line + "\n";
    }
    write_whole(action, "text dump", text.data(), text.size());
}

// Turns a screen code into ASCII: codes 00-1F are '@' to '_' and 20-3F stand for themselves. So 01
// and its inverse 81 both give 'A', and 30 gives '0'. A '#' in the dump may be the character
// itself, code 23, or a graphics cell.
char atom_character(uint8_t code) {
    if (code & 0x40) return '#';   // semigraphics
    code &= 0x3F;                  // inverse shows as the same character
    return static_cast<char>(code < 0x20 ? code + 0x40 : code);
}

void write_atom_screen(const Action& action) {
    std::string text;
    // 16 rows of 32 codes from 8000, the last at 8000 + 15 * 32 + 31 = 81FF. Blanks at the end of
    // a row are kept, so every line is 32 characters long.
    for (int row = 0; row < 16; row++) {
        for (int column = 0; column < 32; column++)
            text += atom_character(atom_memory[0x8000 + row * 32 + column]);
        text += "\n";
    }
    write_whole(action, "Atom screen dump", text.data(), text.size());
}

void write_memory(const Action& action) {
    std::vector<uint8_t> bytes(action.length);
    // The address is cut to 16 bits, so a dump that passes the top goes on at 0000: start FFF0
    // with length 20 hex ends with the bytes of 0000-000F.
    for (uint64_t i = 0; i < action.length; i++) bytes[i] = memory_peek(static_cast<uint16_t>(action.number + i));
    write_whole(action, "memory dump", bytes.data(), bytes.size());
}

void write_whole_file(const Action& action, const std::string& text) {
    write_whole(action, "register dump", text.data(), text.size());
}

void write_registers(const Action& action) {
    char text[512];
    static const char flag_letters[] = "NV-BDIZC";
    char flags[9];
    // Bit 7 comes first, and a clear bit shows as a dot: a `p` of 24 hex has bits 5 and 2 set and
    // gives "..-..I..".
    for (int bit = 7; bit >= 0; bit--) flags[7 - bit] = (cpu.p >> bit) & 1 ? flag_letters[7 - bit] : '.';
    flags[8] = '\0';
    // This piece ends inside the "stop" string, which the loop below fills and the memory heading
    // closes. `text` is then used again for each range and byte.
    snprintf(text, sizeof text,
             "{\n  \"pc\": %u,\n  \"a\": %u,\n  \"x\": %u,\n  \"y\": %u,\n  \"sp\": %u,\n  \"p\": %u,\n"
             "  \"flags\": \"%s\",\n  \"bank\": %u,\n  \"instructions\": %llu,\n  \"stop\": \"",
             cpu.pc, cpu.a, cpu.x, cpu.y, cpu.sp, cpu.p, flags, selected_bank,
             static_cast<unsigned long long>(instructions_executed()));
    std::string json = text;
    // Quotes and backslashes in the stop text get a backslash before them, as they would otherwise
    // end or alter the JSON string.
    for (const char* c = debugger_last_stop(); *c; c++) {
        if (*c == '"' || *c == '\\') json += '\\';
        json += *c;
    }
    json += "\",\n  \"memory\": [";
    for (size_t r = 0; r < action.ranges.size(); r++) {
        uint32_t start = action.ranges[r].first, length = action.ranges[r].second;
        snprintf(text, sizeof text, "%s\n    {\"start\": %u, \"length\": %u, \"bytes\": \"", r ? "," : "", start, length);
        json += text;
        for (uint32_t i = 0; i < length; i++) {
            // Two digits for each byte with nothing between them, so "bytes" is twice as long as
            // "length" says. Addresses wrap at 64K as in write_memory.
            snprintf(text, sizeof text, "%02X", memory_peek(static_cast<uint16_t>(start + i)));
            json += text;
        }
        json += "\"}";
    }
    // Without ranges the list closes on the same line as "[]"; otherwise the bracket goes on a
    // line of its own.
    json += action.ranges.empty() ? "]\n}\n" : "\n  ]\n}\n";
    write_whole_file(action, json);
}

// The debugger's commands take effect at their place in the script, so a `break` counts only from
// the point where the run reaches it. A command that fails ends the run with status 2.
void debugger_action(const Action& action) {
    char error[300];
    switch (action.kind) {
    case ACT_BREAK:
        // Zero means that the definition was refused. The reason is put in front of the
        // definition, which run_error adds from `file`.
        if (breakpoint_define(static_cast<BreakKind>(action.number), action.file.c_str(), error, sizeof error) == 0) {
            std::string message = std::string(error) + ": ";
            run_error(action, message.c_str());
        }
        break;
    case ACT_CLEAR:
        // A bare `clear` arrives here as number 0; parse_line refuses a 0 that is written out, so
        // the two cannot be confused.
        if (!breakpoint_delete(static_cast<int>(action.number))) run_error(action, "no such breakpoint: ");
        break;
    case ACT_REGS: write_registers(action); break;
    case ACT_SAVE_STATE:
        if (!state_save(action.file.c_str(), error, sizeof error)) {
            fflush(stdout);
            fprintf(stderr, PROGRAM_NAME ": %s line %d: %s\n", script.path.c_str(), action.line, error);
            end_program(2);
        }
        break;
    case ACT_LOAD_STATE:
        if (!state_load(action.file.c_str(), error, sizeof error)) {
            fflush(stdout);
            fprintf(stderr, PROGRAM_NAME ": %s line %d: %s\n", script.path.c_str(), action.line, error);
            end_program(2);
        }
        break;
    case ACT_SYMBOLS:
        if (!symbols_load(action.file.c_str(), error, sizeof error)) {
            fflush(stdout);
            fprintf(stderr, PROGRAM_NAME ": %s line %d: %s\n", script.path.c_str(), action.line, error);
            end_program(2);
        }
        break;
    default: break;
    }
}

// A run-until whose limit came first: the run ends with its own status.
[[noreturn]] void until_not_met(const Action& action, const char* why) {
    fflush(stdout);
    fprintf(stderr, PROGRAM_NAME ": %s line %d: until %s: %s\n", script.path.c_str(), action.line, action.file.c_str(),
            why);
    // Writes the dumps that are still to come in the script, so that a failed run leaves its
    // screens and registers to look at. It has to come before end_program, which does not return.
    script_finish();
    end_program(SCRIPT_UNTIL_STATUS);
}

// `file` holds the kind's word, a blank and the argument, so that until_not_met can print it as it
// is. Each case skips its own prefix: "pc " is 3 characters, "mem " 4 and "text " 5.
void start_until(const Action& action) {
    switch (static_cast<UntilKind>(action.length)) {
    case UNTIL_BREAK: debugger_until_break(); break;
    case UNTIL_PC: {
        uint16_t address;
        const char* word = action.file.c_str() + 3;   // after "pc "
        // The address is looked up only now and not when the script is read, so names from a
        // `symbols` line carried out earlier can be used.
        if (!symbol_parse_address(word, &address)) run_error(action, "not an address: ");
        debugger_until_pc(address);
        break;
    }
    case UNTIL_TEXT: debugger_until_text(action.file.c_str() + 5); break;   // after "text "
    case UNTIL_CONDITION: {
        Condition condition;
        // Parsed here only to check it, since parse_line lets a condition that begins with '['
        // through unread. The debugger is given the text.
        if (!condition_parse(action.file.c_str() + 4, &condition)) run_error(action, "not a condition: ");
        debugger_until_condition(action.file.c_str() + 4);   // after "mem "
        break;
    }
    default: break;
    }
}

// What the speaker played since the start or the last `sound`, at 44.1 kHz.
void write_sound(const Action& action) {
    // Done before the recording is taken, and needed here because write_wav_file does not go
    // through write_whole.
    check_output(action, "sound file");
    std::vector<int16_t> samples = speaker_record_take(cpu_cycles);
    std::string error;
    if (!write_wav_file(action.file.c_str(), samples, SOUND_FILE_RATE, error)) {
        fflush(stdout);
        fprintf(stderr, PROGRAM_NAME ": %s line %d: cannot write %s\n", script.path.c_str(), action.line, error.c_str());
        end_program(2);
    }
}

// Doing nothing for other kinds is relied on: script_finish sends it every action that is left,
// keys and waits among them, and only the dumps act.
void write_output(const Action& action) {
    switch (action.kind) {
    case ACT_TEXT: write_text_screen(action); break;
    case ACT_ATOM: write_atom_screen(action); break;
    case ACT_SHOT:
        check_output(action, "screenshot");
        if (!write_screenshot(action.file.c_str())) write_error(action);
        break;
    case ACT_MEM: write_memory(action); break;
    case ACT_REGS: write_registers(action); break;
    case ACT_SOUND: write_sound(action); break;
    default: break;
    }
}

// Shift is needed just when the wanted case differs from what Caps Lock gives. With Caps Lock on,
// 'A' sends nothing, while 'a' sends 2A before its key and AA after it (number 0, then 2).
void letter_shift(uint64_t number) {
    bool caps_lock = bios_keyboard_flags_417.load() & 0x40;
    bool capital = number & 1;
    if (capital != caps_lock) host_key_event(number & 2 ? 0xAA : 0x2A);
}

// One half of a typed character: its key down (with Shift as needed) and
// the hold, or its key up and the gap.  False when the text is done.
bool type_next(const Action& action) {
    // A text of n characters takes 2n waits: run_actions comes back after each one, and the call
    // after the last release ends here.
    if (script.typed >= action.file.size()) {
        script.typed = 0;
        script.key_down = false;
        return false;
    }
    char c = action.file[script.typed];
    Typed key{};
    typed_key(c, key);   // checked when the script was read
    // A letter's Shift depends on Caps Lock when it is typed, as on a
    // PC: with Caps Lock on (as during a run) capitals need none.
    bool letter = isalpha(static_cast<unsigned char>(c));
    uint64_t capital = isupper(static_cast<unsigned char>(c)) ? 1 : 0;
    uint64_t span;
    if (!script.key_down) {
        if (letter) letter_shift(capital);
        else if (key.shift) host_key_event(0x2A);
        // Shift goes down before the key and, below, comes up after it, so the key is never seen
        // without it.
        host_key_event(key.code);
        span = action.number;
        script.key_down = true;
    } else {
        host_key_event(key.code | 0x80);
        if (letter) letter_shift(capital | 2);
        else if (key.shift) host_key_event(0xAA);
        span = action.length;
        script.key_down = false;
        // Moves on only after the release, so both halves look at the same character.
        script.typed++;
    }
    script.waiting = true;
    script.waiting_cycles = false;
    script.wait_until = instructions_executed() + span;
    rebudget();
    return true;
}

// Carry out actions up to the next wait, or to the end, which quits.
void run_actions() {
    // Runs actions back to back until one starts a wait and returns; wait_done calls it again when
    // that wait is over. Key events with no wait between them therefore reach the keyboard at the
    // same point of the run.
    while (script.next < script.actions.size()) {
        const Action& action = script.actions[script.next++];
        switch (action.kind) {
        case ACT_EVENT:
            host_key_event(static_cast<uint8_t>(action.number));
            break;
        case ACT_LETTER_SHIFT:
            letter_shift(action.number);
            break;
        case ACT_FRAMES: {
            // To the N-th fall of the field sync from here: the start of the
            // vertical blank, where a program has drawn its frame.
            uint64_t until = cpu_cycles;
            // Each fall is looked for from the one before. `frames 0` leaves `until` at the
            // present cycle, so that wait is over at once.
            for (uint64_t field = 0; field < action.number; field++) until = field_sync_next_fall(until);
            script.waiting = true;
            script.waiting_cycles = true;
            script.wait_until = until;
            rebudget();
            return;
        }
        case ACT_WAIT:
            script.waiting = true;
            script.waiting_cycles = false;
            script.wait_until = instructions_executed() + action.number;
            rebudget();
            return;
        case ACT_TYPE:
            if (type_next(action)) {
                script.next--;   // the same line goes on after the wait
                return;
            }
            break;
        case ACT_UNTIL:
            start_until(action);
            // Marks this wait as one that can fail: wait_done asks the debugger whether the
            // condition was met, and `number` is the most instructions it may take.
            script.until = &action;
            script.waiting = true;
            script.waiting_cycles = false;
            script.wait_until = instructions_executed() + action.number;
            rebudget();
            return;
        case ACT_QUIT:
            // Skips the rest of the script; the loop then ends and the lines after it finish the
            // run.
            script.next = script.actions.size();
            break;
        case ACT_BREAK:
        case ACT_CLEAR:
        case ACT_SAVE_STATE:
        case ACT_LOAD_STATE:
        case ACT_SYMBOLS:
            debugger_action(action);
            break;
        default:
            write_output(action);
            break;
        }
    }
    // Reached by `quit` and by running out of lines alike. The script only asks the run loop to
    // stop here; it does not end the program itself.
    script.finished = true;
    script.waiting = false;
    run_control.stop_requested = true;
}

// The pending wait is over; a run-until must have met its condition.
void wait_done(const char* why_unmet) {
    // Everything about the old wait is cleared before run_actions, which may set up the next one,
    // perhaps another run-until.
    script.waiting = false;
    if (script.until) {
        const Action& until = *script.until;
        script.until = nullptr;
        // Must be asked before debugger_until_clear, which drops the condition.
        bool met = debugger_until_met();
        debugger_until_clear();
        if (!met) until_not_met(until, why_unmet);
    }
    run_actions();
}

// For when the emulator needs a key and executes nothing: an instruction count would stand still,
// so the wait is cut short and the script goes on to its next actions. A run-until cut short like
// this fails unless its condition has already been met.
void end_pending_wait() {
    if (script.finished) end_program(0);   // nothing can come that the emulator waits for
    wait_done("the emulator waits for a key");
}

// Turns one line into actions, or reports it and returns false. `hold` and `gap` belong to
// load_script and carry over from line to line; `key` and `type` copy the values in force when
// they are read, so a later change does not touch them.
bool parse_line(const std::string& text, int line, uint64_t& hold, uint64_t& gap) {
    std::vector<std::string> words = split_words(text);
    // Only a '#' at the start of the first word makes a comment; after a command it is an ordinary
    // argument.
    if (words.empty() || words[0][0] == '#') return true;
    std::string command = words[0];
    for (char& c : command) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    size_t argument_count = words.size() - 1;

    if (command == "type") {
        // The text is the rest of the line after one blank, kept exactly.
        size_t start = text.find_first_not_of(" \t");
        // Steps over the word "type", and the next line over one blank. With two blanks, "type  A"
        // types a blank and then A.
        start += 4;
        if (start < text.size()) start++;
        std::string typed = text.substr(start);
        std::string keys;
        for (size_t i = 0; i < typed.size(); i++) {
            char c = typed[i];
            if (c == '\\' && i + 1 < typed.size() && (typed[i + 1] == 'r' || typed[i + 1] == '\\')) {
                c = typed[i + 1] == 'r' ? '\r' : '\\';
                i++;
            }
            Typed key;
            // Every character is checked here, which is why type_next can look it up again without
            // testing the result.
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
            keys += c;
        }
        if (!keys.empty()) add(ACT_TYPE, line, hold, gap, keys);
        return true;
    }
    // `key` is press, hold, release and gap in one: `key Left` becomes E0 4B, a wait, E0 CB and a
    // wait. `press` and `release` add no wait, so the script has to time them with `wait`.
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
    if (command == "wait" || command == "hold" || command == "gap" || command == "frames") {
        // `wait` counts instructions and `frames` field sync falls; `hold` and `gap` add no action
        // and only change the spans for later lines.
        uint64_t number;
        if (argument_count != 1 || !parse_number(words[1], 10, number) ||
            !isdigit(static_cast<unsigned char>(words[1][0])))
            return script_error(line, "bad number in ", text);
        if (command == "wait") add(ACT_WAIT, line, number);
        else if (command == "frames") add(ACT_FRAMES, line, number);
        else if (command == "hold") hold = number;
        else gap = number;
        return true;
    }
    if (command == "text" || command == "atom" || command == "shot") {
        if (argument_count != 1) return script_error(line, "expected one file name after ", command);
        add(command == "text" ? ACT_TEXT : command == "atom" ? ACT_ATOM : ACT_SHOT, line, 0, 0, words[1]);
        return true;
    }
    if (command == "sound") {
        if (argument_count != 1) return script_error(line, "expected one file name after ", command);
        add(ACT_SOUND, line, 0, 0, words[1]);
        // Noted while reading, because the recording has to start before the run and not when the
        // `sound` line is reached.
        script.sound = true;
        return true;
    }
    if (command == "mem") {
        uint64_t start, length;
        if (argument_count != 3) return script_error(line, "expected START LENGTH FILE after ", command);
        if (!parse_number(words[1], 16, start) || !parse_number(words[2], 16, length))
            return script_error(line, "bad number in ", text);
        // Numbers are hex here, and a length of 10000 is the whole memory. Start and length are
        // checked separately, so a range may still run past the top and wrap.
        if (start > 0xFFFF || length > 0x10000) return script_error(line, "outside the 64K memory: ", text);
        add(ACT_MEM, line, start, length, words[3]);
        return true;
    }
    if (command == "break" || command == "watch") {
        size_t first = 1;
        uint64_t kind = BREAK_EXEC;
        if (command == "watch") {
            std::string how = argument_count >= 1 ? words[1] : "";
            for (char& c : how) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            if (how == "r") kind = BREAK_READ;
            else if (how == "w") kind = BREAK_WRITE;
            else if (how == "rw") kind = BREAK_ACCESS;
            else return script_error(line, "expected r, w or rw after ", command);
            // Index of the address word, which `watch` has one place later because of its r, w or
            // rw.
            first = 2;
        }
        if (words.size() <= first) return script_error(line, "expected an address after ", command);
        std::string definition;
        // The definition is put together again with single blanks and goes to breakpoint_define
        // when the run reaches the line.
        for (size_t i = first; i < words.size(); i++) definition += (i > first ? " " : "") + words[i];
        for (size_t i = first + 1; i < words.size(); i++) {
            if (words[i][0] == '#') continue;
            // Tests each part between '&' signs: "A=41&X>10" gives "A=41" and then "X>10". The
            // `<=` lets a trailing '&' produce an empty part, so that it is put to condition_parse
            // as well.
            for (size_t at = 0; at <= words[i].size();) {
                size_t amp = words[i].find('&', at);
                if (amp == std::string::npos) amp = words[i].size();
                Condition condition;
                std::string part = words[i].substr(at, amp - at);
                // A part with '[' is not checked until the breakpoint is defined during the run.
                if (part.find('[') == std::string::npos && !condition_parse(part.c_str(), &condition))
                    return script_error(line, "not a condition (A=41, X>10, [0200]=FF, C=1): ", part);
                at = amp + 1;
            }
        }
        add(ACT_BREAK, line, kind, 0, definition);
        return true;
    }
    if (command == "clear") {
        uint64_t number = 0;
        if (argument_count > 1 || (argument_count == 1 && (!parse_number(words[1], 10, number) || number == 0)))
            return script_error(line, "expected nothing or a breakpoint number after ", command);
        add(ACT_CLEAR, line, number);
        return true;
    }
    if (command == "until") {
        // until break N | until pc ADDR N | until text "TEXT" N | until mem COND N
        std::string kind = argument_count >= 1 ? words[1] : "";
        for (char& c : kind) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        uint64_t limit;
        if (kind == "text") {
            // From the first quote to the last, so the text may itself contain quotes and blanks.
            // A line with a single quote finds the same one twice and is refused.
            size_t open = text.find('"'), close = text.rfind('"');
            if (open == std::string::npos || close == open)
                return script_error(line, "expected a text in double quotes after ", "until text");
            std::vector<std::string> after = split_words(text.substr(close + 1));
            if (after.size() != 1 || !parse_number(after[0], 10, limit) || !isdigit(static_cast<unsigned char>(after[0][0])))
                return script_error(line, "expected an instruction limit after the text: ", text);
            std::string wanted = text.substr(open + 1, close - open - 1);
            if (wanted.empty()) return script_error(line, "the text to wait for is empty: ", text);
            add(ACT_UNTIL, line, limit, UNTIL_TEXT, "text " + wanted);
            return true;
        }
        // Counted with the word `until` itself. The condition of `until mem` has to be one word,
        // without blanks.
        size_t expected = kind == "break" ? 3 : 4;
        if ((kind != "break" && kind != "pc" && kind != "mem") || words.size() != expected)
            return script_error(line, "expected until break N, until pc ADDR N, until text \"TEXT\" N or until mem COND N: ", text);
        if (!parse_number(words.back(), 10, limit) || !isdigit(static_cast<unsigned char>(words.back()[0])))
            return script_error(line, "bad instruction limit in ", text);
        if (kind == "break") {
            add(ACT_UNTIL, line, limit, UNTIL_BREAK, "break");
        } else if (kind == "pc") {
            add(ACT_UNTIL, line, limit, UNTIL_PC, "pc " + words[2]);
        } else {
            Condition condition;
            if (words[2].find('[') != 0 && !condition_parse(words[2].c_str(), &condition))
                return script_error(line, "not a condition (A=41, X>10, [0200]=FF, C=1): ", words[2]);
            add(ACT_UNTIL, line, limit, UNTIL_CONDITION, "mem " + words[2]);
        }
        return true;
    }
    if (command == "regs") {
        // A file name and then pairs, so the number of arguments must be odd: 1, 3, 5 and so on.
        if (argument_count < 1 || argument_count % 2 != 1)
            return script_error(line, "expected FILE [START LENGTH]... after ", command);
        // Built here because add leaves `ranges` empty.
        Action action{ACT_REGS, line, 0, 0, words[1], {}};
        for (size_t i = 2; i + 1 < words.size(); i += 2) {
            uint64_t start, length;
            if (!parse_number(words[i], 16, start) || !parse_number(words[i + 1], 16, length))
                return script_error(line, "bad number in ", text);
            if (start > 0xFFFF || length > 0x10000) return script_error(line, "outside the 64K memory: ", text);
            action.ranges.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(length)});
        }
        script.actions.push_back(action);
        return true;
    }
    if (command == "save-state" || command == "load-state" || command == "symbols") {
        if (argument_count != 1) return script_error(line, "expected one file name after ", command);
        add(command == "save-state" ? ACT_SAVE_STATE : command == "load-state" ? ACT_LOAD_STATE : ACT_SYMBOLS, line, 0,
            0, words[1]);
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

// Reads the script into actions and stops at the first line with a fault. On false the actions
// read so far remain in `script`, so the caller must not run it.
bool load_script(const char* path) {
    script = Script{};
    script.path = path;
    FILE* file = regular_fopen(path, "rb");
    if (!file) {
        // Kept because printing may change errno.
        int cause = errno;
        if (cause == EISDIR || cause == EINVAL)
            fprintf(stderr, PROGRAM_NAME ": the script %s is not a regular file\n", path);
        else
            fprintf(stderr, PROGRAM_NAME ": cannot read the script %s: %s\n", path, strerror(cause));
        return false;
    }
    // Registers the open script as an input, so that check_output can refuse a dump that would
    // overwrite it.
    input_files_note_stream(file, "script", INPUT_KEPT);
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > SCRIPT_MOST_BYTES) {
        fprintf(stderr, PROGRAM_NAME ": the script %s is too large (%lld bytes, at most %ld)\n", path,
                static_cast<long long>(info.st_size), SCRIPT_MOST_BYTES);
        fclose(file);
        return false;
    }
    uint64_t hold = DEFAULT_HOLD, gap = DEFAULT_GAP;
    std::string text;
    int line = 0;
    int c;
    bool ok = true;
    do {
        c = fgetc(file);
        // The last line counts even without a line end, while an end of file straight after one
        // adds no empty line.
        if (c == '\n' || (c == EOF && !text.empty())) {
            line++;
            // Lets scripts with CR LF line ends through; otherwise the CR would be typed at the
            // end of a `type` text.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (!parse_line(text, line, hold, gap)) ok = false;
            text.clear();
        } else if (c != EOF) {
            text += static_cast<char>(c);
        }
    } while (c != EOF && ok);
    fclose(file);
    if (ok && script.sound) speaker_record_start(cpu_cycles, SOUND_FILE_RATE);
    return ok;
}

// The result is in instructions for both kinds of wait. Zero means that nothing is being waited
// for or that the wait is over, including a run-until that has met its condition early.
uint64_t script_wait_left() {
    if (!script.waiting) return 0;
    if (script.until && debugger_until_met()) return 0;
    if (script.waiting_cycles) {
        // No instruction takes more than 8 cycles, 15 with an interrupt's
        // entry before it, so a sixteenth of the cycles left as instructions
        // never runs past the end by more than one.
        if (cpu_cycles >= script.wait_until) return 0;
        // Rounded so that it is never 0 while cycles remain: 160 cycles left give 11 instructions,
        // 10 left give 1. A long wait is thus approached in several ever shorter steps.
        return (script.wait_until - cpu_cycles) / 16 + 1;
    }
    uint64_t now = instructions_executed();
    return script.wait_until > now ? script.wait_until - now : 0;
}

bool script_ended() { return script.finished; }

// Called when a wait has run its length or a run-until has been met; wait_done tells the two
// apart, and the text is used only for a run-until that failed.
void script_wait_over() {
    if (script.finished) return;
    wait_done("not met within its instruction limit");
}

void script_poll() { end_pending_wait(); }

// Each pass ends one wait and runs the actions after it, until one of them brings a key. With the
// script at its end and still no key, end_pending_wait ends the program, so the loop cannot go
// round for ever.
void script_run_until_key() {
    while (!bios_key_available()) end_pending_wait();
}

// Writes the dumps left in the script, up to a `quit`, without running the Atom any further. Keys,
// waits and debugger commands are passed over, so the dumps all show the machine as it stands now.
// Since `next` moves on, a dump is not written twice.
void script_finish() {
    while (script.next < script.actions.size()) {
        const Action& action = script.actions[script.next++];
        if (action.kind == ACT_QUIT) break;
        write_output(action);
    }
    script.finished = true;
}
