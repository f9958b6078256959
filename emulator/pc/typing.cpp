// The typing queue between the window (and pasted or --type text) and the
// emulator's keyboard handler.  Leaves out: the script's keys, which reach
// the handler exactly as written.  The pace comes from the Atom's own
// keyboard routine, measured on its ROM: it scans B001 while it waits for a
// key and for the release, and stops scanning while BASIC takes a line or
// the screen scrolls, so the spans below count B001 reads, not time.
#include "emulator/pc/typing.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/host_services.h"
#include "emulator/pc/pc.h"

namespace {
// Measured with the Atom ROMs by typing a 60-line BASIC listing headless:
// every line arrived with a key held for 150 reads and a gap of 60 reads
// after its release, none with 100 and 40.  Three and five times those
// leave room: about 6000 instructions a character at the prompt.  A
// program that never scans the keyboard (a running BASIC loop) still gets
// its keys after MAX_WAIT instructions.
constexpr uint32_t HOLD_READS = 450;
constexpr uint32_t GAP_READS = 300;
constexpr uint64_t MAX_WAIT = 300000;
constexpr uint32_t START_READS = 2000;    // text waits for the Atom idling at its prompt
constexpr uint64_t SERVICE_EVERY = 200;   // instructions between turns while typing

// Shift, Ctrl and Alt, left and right, as bits.
constexpr uint16_t E0 = 0x100;
constexpr uint16_t modifier_codes[6] = {0x2A, 0x36, 0x1D, E0 | 0x1D, 0x38, E0 | 0x38};
constexpr uint8_t MOD_LSHIFT = 1;

struct Press {
    uint16_t code;        // make code, E0 in bit 8
    uint8_t modifiers;    // as they were when it was pressed
    bool released;        // its release came too (or, for text, is implied)
    bool text;            // from pasted or --type text
};

struct Typing {
    std::mutex lock;
    KeyboardMode mode = KEYS_TYPING;
    // Presses waiting: as long as the text given (a pasted listing, a
    // --type file of up to 1 MB), so nothing is cut.
    std::deque<Press> queue;
    bool down_active = false;       // a queued key is down in the matrix
    Press down{};
    uint32_t down_reads = 0;
    uint64_t down_at = 0;
    uint32_t release_reads = 0;     // when the last key went up
    uint64_t release_at = 0;
    bool released_once = false;     // no gap is owed before the first key
    uint64_t last_now = 0;          // the instruction count of the last turn
    bool text_waiting = false;      // the first text waits for the prompt since:
    uint32_t text_reads_before = 0;
    uint8_t live_modifiers = 0;     // as the user holds them
    uint8_t sent_modifiers = 0;     // as the handler was told
};
Typing typing;

int modifier_bit(uint16_t code) {
    for (int i = 0; i < 6; i++)
        if (modifier_codes[i] == code) return 1 << i;
    return 0;
}

void send(uint16_t code, bool released) {
    if (code & E0) host_key_event(0xE0);
    host_key_event(uint8_t((code & 0x7F) | (released ? 0x80 : 0x00)));
}

void send_modifiers(uint8_t wanted) {
    for (int i = 0; i < 6; i++) {
        const uint8_t bit = uint8_t(1 << i);
        if ((typing.sent_modifiers ^ wanted) & bit) send(modifier_codes[i], !(wanted & bit));
    }
    typing.sent_modifiers = wanted;
}

void push(const Press& press) {
    typing.queue.push_back(press);
}

void drop_text() {
    std::erase_if(typing.queue, [](const Press& press) { return press.text; });
}

// The BIOS has the keyboard (a menu, the monitor) or the mode changed:
// what was queued for the Atom is forgotten, and the handler's view of
// the modifiers is what the user holds.
void forget_queue() {
    typing.queue.clear();
    typing.down_active = false;
    typing.sent_modifiers = typing.live_modifiers;
}

// US layout: the set-1 code of a printable character and whether it takes
// Shift.  Letters are left to Caps Lock (see typing_service).
const char plain_row[] = "\0\0" "1234567890-=\0\0" "qwertyuiop[]\0\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0\0\0 ";
const char shifted_row[] = "\0\0" "!@#$%^&*()_+\0\0" "QWERTYUIOP{}\0\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0\0\0\0";
constexpr int ROW_KEYS = 0x3A;

bool character_key(char c, uint16_t* code, bool* shift) {
    if (c == '\0') return false;
    for (int i = 1; i < ROW_KEYS; i++) {
        if (plain_row[i] == c) { *code = uint16_t(i); *shift = false; return true; }
        if (shifted_row[i] == c) { *code = uint16_t(i); *shift = true; return true; }
    }
    return false;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

void typing_set_mode(KeyboardMode mode) {
    std::lock_guard<std::mutex> guard(typing.lock);
    if (typing.down_active) send(typing.down.code, true);
    typing.mode = mode;
    forget_queue();
}

KeyboardMode typing_mode() {
    std::lock_guard<std::mutex> guard(typing.lock);
    return typing.mode;
}

void typing_key_event(uint16_t code, bool released) {
    std::lock_guard<std::mutex> guard(typing.lock);
    if (const int bit = modifier_bit(code)) {
        if (released) typing.live_modifiers = uint8_t(typing.live_modifiers & ~bit);
        else typing.live_modifiers = uint8_t(typing.live_modifiers | bit);
    }
    if (typing.mode == KEYS_DIRECT || !keyboard_handler_installed()) {
        forget_queue();
        send(code, released);
        return;
    }
    if (modifier_bit(code)) return;   // taken with the next key, or at the next turn
    // A key the user presses stops a paste still being typed.
    if (!released) drop_text();
    if (typing.down_active && typing.down.code == code) {
        if (released) typing.down.released = true;
        return;   // a repeat of the key already down
    }
    for (Press& press : typing.queue) {
        if (press.code == code && !press.released) {
            if (released) press.released = true;
            return;
        }
    }
    if (!released) push({code, typing.live_modifiers, false, false});
}

size_t typing_queue_text(const char* text, size_t length) {
    std::lock_guard<std::mutex> guard(typing.lock);
    size_t queued = 0;
    for (size_t i = 0; i < length; i++) {
        const char c = text[i];
        uint16_t code;
        bool shift = false;
        if (c == '\r' || c == '\n') {
            if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
            code = 0x1C;
        } else if (!character_key(c, &code, &shift)) {
            continue;   // control characters, tabs and bytes above 7E
        }
        // Letters keep their case through Caps Lock; the Shift bit says
        // which case is wanted, and the turn that presses them decides.
        if (is_letter(c)) shift = c >= 'a';
        const bool handler = typing.mode == KEYS_TYPING && keyboard_handler_installed();
        if (!handler && host_kind == HOST_WINDOW) {
            // A menu or the monitor reads the BIOS: its queue takes the key.
            const bool caps = bios_keyboard_flags_417.load() & 0x40;
            const bool with_shift = is_letter(c) ? shift == caps : shift;
            if (with_shift) send(0x2A, false);
            send(code, false);
            send(code, true);
            if (with_shift) send(0x2A, true);
        } else {
            push({code, uint8_t((shift ? MOD_LSHIFT : 0) | (is_letter(c) ? 0x80 : 0)), true, true});
        }
        queued++;
    }
    return queued;
}

bool typing_busy() {
    std::lock_guard<std::mutex> guard(typing.lock);
    return !typing.queue.empty() || typing.down_active;
}

void typing_service(uint64_t now, bool waiting) {
    std::lock_guard<std::mutex> guard(typing.lock);
    typing.last_now = now;
    if (!keyboard_handler_installed()) return;
    const uint32_t reads = keyboard_matrix_read_count();
    // One key goes down or up a turn at most, so that whatever waits for it
    // (the run loop for a function key's release, the trace pause for F4)
    // sees each change, and the modifiers stay as they are until then.
    if (typing.down_active) {
        const bool held = waiting || reads - typing.down_reads >= HOLD_READS || now - typing.down_at >= MAX_WAIT;
        if (typing.down.released && held) {
            send(typing.down.code, true);
            typing.down_active = false;
            typing.release_reads = reads;
            typing.release_at = now;
            typing.released_once = true;
        } else if (typing.queue.empty() && held) {
            // A single held key takes the modifiers the user changes once
            // the Atom has had it as pressed.
            send_modifiers(typing.live_modifiers);
        }
        return;
    }
    if (typing.queue.empty()) {
        send_modifiers(typing.live_modifiers);
        return;
    }
    const Press next = typing.queue.front();
    uint8_t modifiers = next.modifiers;
    if (modifiers & 0x80) {
        // A letter of text: Shift when the wanted case differs from what
        // Caps Lock gives.
        const bool caps = bios_keyboard_flags_417.load() & 0x40;
        const bool lower = modifiers & MOD_LSHIFT;
        modifiers = lower == caps ? MOD_LSHIFT : 0;
    }
    // The modifiers settle during the gap, before the key goes down.
    send_modifiers(modifiers);
    // Text typed after the boot waits until the Atom scans its keyboard;
    // a key of the user's owes no gap before the first release.
    bool gap;
    if (!typing.released_once && next.text) {
        if (!typing.text_waiting) typing.text_reads_before = reads;
        typing.text_waiting = true;
        gap = reads - typing.text_reads_before >= START_READS;
    } else if (!typing.released_once) {
        gap = true;
    } else {
        gap = waiting || reads - typing.release_reads >= GAP_READS || now - typing.release_at >= MAX_WAIT;
    }
    if (!gap) return;
    typing.down = next;
    typing.queue.pop_front();
    typing.down_active = true;
    typing.down_reads = reads;
    typing.down_at = now;
    send(typing.down.code, false);
}

void typing_poll() {
    uint64_t now;
    {
        std::lock_guard<std::mutex> guard(typing.lock);
        now = typing.last_now;
    }
    typing_service(now, true);
}

uint64_t typing_budget() {
    std::lock_guard<std::mutex> guard(typing.lock);
    // A key the user holds with nothing behind it needs no turns.
    const bool idle = typing.queue.empty() && (!typing.down_active || !typing.down.released) &&
                      typing.sent_modifiers == typing.live_modifiers;
    return idle ? 0 : SERVICE_EVERY;
}

void typing_reset() {
    std::lock_guard<std::mutex> guard(typing.lock);
    typing.mode = KEYS_TYPING;
    typing.queue.clear();
    typing.down_active = false;
    typing.released_once = false;
    typing.text_waiting = false;
    typing.last_now = 0;
    typing.live_modifiers = typing.sent_modifiers = 0;
}
