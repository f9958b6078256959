// The host side of the PC keyboard: the interrupt-9 hook for the emulator's
// handler, and otherwise a BIOS that turns presses into (scan code,
// character) pairs, US layout, with the shift-state bytes at 0417/0418.
// In the window build the SDL thread delivers keys while the emulator
// thread waits, so the queue and the hook sit behind one mutex.
#include "emulator/pc/host_keyboard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "emulator/pc/host_services.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/typing.h"

HostKind host_kind = HOST_MEMORY;

namespace {
constexpr int KEY_QUEUE_SIZE = 64;

struct HostKeyboard {
    std::mutex lock;
    std::condition_variable key_arrived;
    KeyboardHandler handler = nullptr;   // null: the BIOS's own
    bool extended_prefix = false;
    uint8_t alt_input = 0;        // the character typed so far as Alt + keypad digits
    uint16_t queue[KEY_QUEUE_SIZE];
    int head = 0, count = 0;
    std::atomic<bool> quit{false};
    std::atomic<bool> run_started{false};   // the handler was installed once
    unsigned idle_polls = 0;
};
HostKeyboard host;

// Set-1 codes 00-39: the character without and with Shift (0: none).
const char plain_keys[] =
    "\0\x1b" "1234567890-=\b\t" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0*\0 ";
const char shifted_keys[] =
    "\0\x1b" "!@#$%^&*()_+\b\0" "QWERTYUIOP{}\r\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0*\0 ";
constexpr int TYPING_KEYS = 0x3A;

void set_flag_417(uint8_t bit, bool on) {
    if (on) bios_keyboard_flags_417.fetch_or(bit);
    else bios_keyboard_flags_417.fetch_and(static_cast<uint8_t>(~bit));
}
void set_flag_418(uint8_t bit, bool on) {
    if (on) bios_keyboard_flags_418.fetch_or(bit);
    else bios_keyboard_flags_418.fetch_and(static_cast<uint8_t>(~bit));
}

void queue_key(uint16_t key) {
    if (host.count == KEY_QUEUE_SIZE) {
        bios_teletype(0x07);   // full, as the BIOS beeps and drops the key
        return;
    }
    host.queue[(host.head + host.count) % KEY_QUEUE_SIZE] = key;
    host.count++;
    host.key_arrived.notify_one();
}

// Caps Lock, Num Lock, Scroll Lock and Insert: a press toggles the state
// bit of 0417 unless the key is still held from before (typematic), and
// 0418 has the same bit while it is held.  With Ctrl they do not toggle
// (Ctrl with Num Lock and Scroll Lock are Pause and Break).
bool toggle_key(uint8_t bit, bool release) {
    if (release) {
        set_flag_418(bit, false);
        return true;
    }
    if (bios_keyboard_flags_418.load() & bit) return false;   // held: the BIOS ignores the repeat
    set_flag_418(bit, true);
    bios_keyboard_flags_417.fetch_xor(bit);
    return true;
}

// The shift-state part of INT 9: true when the code was a shift key.
bool track_shift_keys(uint8_t code, bool extended) {
    bool release = code & 0x80;
    bool ctrl = bios_keyboard_flags_417.load() & 0x04;
    switch (code & 0x7F) {
    case 0x2A:
        if (!extended) set_flag_417(0x02, !release);   // E0 2A is a fake shift
        return true;
    case 0x36:
        if (!extended) set_flag_417(0x01, !release);
        return true;
    case 0x1D:
        set_flag_417(0x04, !release);
        set_flag_418(0x01, !release);
        return true;
    case 0x38:
        set_flag_417(0x08, !release);
        set_flag_418(0x02, !release);
        return true;
    case 0x3A:
        if (!ctrl || release) toggle_key(0x40, release);
        return true;
    case 0x45:
        if (!ctrl || release) toggle_key(0x20, release);
        return true;
    case 0x46:   // also E0 46, Ctrl-Break on the Pause key
        if (!extended && (!ctrl || release)) toggle_key(0x10, release);
        return true;
    default:
        return false;
    }
}

// The digit of a keypad key for Num Lock and Alt entry ('-', '+' and '.'
// for the others); 0 for keys off the keypad, the separate block included.
char keypad_digit(uint8_t code, bool extended) {
    if (extended || code < 0x47 || code > 0x53) return 0;
    return "789-456+1230."[code - 0x47];
}

// One press as the BIOS turns it into a key word; 0 when it gives none.
// This is the compatible service: keys of the enhanced keyboard that only
// its extended service reports (F11, F12, Alt with the cursor keys, Ctrl
// with Up and Down, ...) give nothing.
uint16_t translate_press(uint8_t code, bool extended) {
    uint8_t flags = bios_keyboard_flags_417.load();
    bool shift = flags & 0x03, ctrl = flags & 0x04, alt = flags & 0x08, caps = flags & 0x40;
    bool num_lock = flags & 0x20;
    uint16_t scan = static_cast<uint16_t>(code) << 8;
    char digit = keypad_digit(code, extended);
    if (alt) {
        // Alt with keypad digits builds a character code, sent when Alt
        // goes up; any other key drops what was typed so far.
        if (digit >= '0' && digit <= '9') {
            host.alt_input = static_cast<uint8_t>(host.alt_input * 10 + (digit - '0'));
            return 0;
        }
        host.alt_input = 0;
    }
    if (code >= 0x3B && code <= 0x44) {   // F1-F10 and their shifted twins
        if (alt) return static_cast<uint16_t>((code - 0x3B + 0x68) << 8);
        if (ctrl) return static_cast<uint16_t>((code - 0x3B + 0x5E) << 8);
        if (shift) return static_cast<uint16_t>((code - 0x3B + 0x54) << 8);
        return scan;
    }
    if (code == 0x57 || code == 0x58) return 0;   // F11/F12 were unknown to this BIOS call
    if (extended && code == 0x1C) return alt ? 0 : scan | (ctrl ? 0x0A : '\r');
    if (extended && code == 0x35) return alt || ctrl ? 0 : scan | '/';
    if (code == 0x4A || code == 0x4E) return alt || ctrl ? 0 : scan | static_cast<uint8_t>(digit);
    if (code >= 0x47 && code <= 0x53) {   // keypad and the separate twins
        if (alt) return 0;
        if (ctrl) {
            // Ctrl with Home, Left, Right, End, PgDn, PgUp: their own codes.
            switch (code) {
            case 0x47: return 0x7700;
            case 0x4B: return 0x7300;
            case 0x4D: return 0x7400;
            case 0x4F: return 0x7500;
            case 0x51: return 0x7600;
            case 0x49: return 0x8400;
            default: return 0;
            }
        }
        // Num Lock makes the keypad type digits; Shift turns it the other way.
        if (digit != 0 && num_lock != shift) return scan | static_cast<uint8_t>(digit);
        if (code == 0x4C) return 0;   // the keypad's centre key means nothing here
        return scan;
    }
    if (extended || code >= TYPING_KEYS) return 0;
    uint8_t plain = static_cast<uint8_t>(plain_keys[code]);
    if (plain == 0) return 0;
    if (alt) {
        if (plain >= 'a' && plain <= 'z') return scan;
        if (code >= 0x02 && code <= 0x0D) return static_cast<uint16_t>((code - 0x02 + 0x78) << 8);   // 1-0 - =
        if (plain == ' ') return scan | ' ';
        return 0;
    }
    if (ctrl) {
        if (plain >= 'a' && plain <= 'z') return scan | (plain - 'a' + 1);
        switch (plain) {
        case '[': return scan | 0x1B;
        case '\\': return scan | 0x1C;
        case ']': return scan | 0x1D;
        case '\r': return scan | 0x0A;
        case '\b': return scan | 0x7F;
        case 0x1B: return scan | 0x1B;
        case '2': return scan;          // NUL
        case '6': return scan | 0x1E;
        case '-': return scan | 0x1F;
        case ' ': return scan | ' ';
        default: return 0;
        }
    }
    bool letter = plain >= 'a' && plain <= 'z';
    bool upper = letter ? (shift != caps) : shift;
    if (code == 0x0F && shift) return scan;   // Shift-Tab is an extended key
    return scan | static_cast<uint8_t>(upper ? shifted_keys[code] : plain);
}

// Insert toggles the insert state as well as sending its key, unless the
// keypad's 0 types a digit or starts an Alt entry; a held Insert does not
// repeat.  False when the press gives no key.
bool track_insert(uint8_t code, bool extended) {
    uint8_t flags = bios_keyboard_flags_417.load();
    bool release = code & 0x80;
    if ((code & 0x7F) != 0x52) return true;
    if (release) {
        set_flag_418(0x80, false);
        return true;
    }
    if (flags & 0x0C) return true;   // Ctrl and Alt: no insert key
    bool digit = !extended && ((flags & 0x20) != 0) != ((flags & 0x03) != 0);
    if (digit) return true;
    return toggle_key(0x80, false);
}

void bios_keyboard_interrupt(uint8_t code) {
    if (code == 0xE0) {
        host.extended_prefix = true;
        return;
    }
    bool extended = host.extended_prefix;
    host.extended_prefix = false;
    if (code == 0xB8 && host.alt_input != 0) {   // Alt up ends an Alt + keypad entry
        uint8_t character = host.alt_input;
        host.alt_input = 0;
        queue_key(character);
    }
    if (track_shift_keys(code, extended)) return;
    if (!track_insert(code, extended)) return;
    if (code & 0x80) return;
    uint16_t key = translate_press(code, extended);
    if (key != 0) queue_key(key);
}

[[noreturn]] void no_keyboard_input() {
    fflush(stdout);
    fprintf(stderr,
            PROGRAM_NAME ": the emulator waits for a key, but no keyboard is connected "
            "(no window and no --script)\n");
    // A fatal end like any other, so the trace and printer files keep
    // what was written to them.
    end_program(1);
}
}  // namespace

void install_keyboard_handler(KeyboardHandler handler) {
    std::lock_guard<std::mutex> guard(host.lock);
    host.handler = handler;
    host.run_started.store(true);
}

void restore_keyboard_handler() {
    std::lock_guard<std::mutex> guard(host.lock);
    host.handler = nullptr;
}

bool host_run_paused() {
    std::lock_guard<std::mutex> guard(host.lock);
    return host.run_started.load() && !host.handler;
}

bool keyboard_handler_installed() {
    std::lock_guard<std::mutex> guard(host.lock);
    return host.handler != nullptr;
}

void host_key_event(uint8_t scan_code) {
    std::lock_guard<std::mutex> guard(host.lock);
    host.idle_polls = 0;
    if (host.handler) {
        host.handler(scan_code);
        // The emulator thread may swap the handlers between an E0 and the
        // code after it; the pair still makes one extended key.
        host.extended_prefix = scan_code == 0xE0;
    } else {
        bios_keyboard_interrupt(scan_code);
    }
}

bool bios_key_available() {
    std::lock_guard<std::mutex> guard(host.lock);
    return host.count > 0;
}

uint16_t bios_wait_key() {
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(host.lock);
            if (host_kind == HOST_WINDOW)
                host.key_arrived.wait(guard, [] { return host.count > 0 || host.quit.load(); });
            if (host.count > 0) {
                uint16_t key = host.queue[host.head];
                host.head = (host.head + 1) % KEY_QUEUE_SIZE;
                host.count--;
                return key;
            }
        }
        switch (host_kind) {
        case HOST_WINDOW:
            end_program(0);   // the window was closed while the emulator waited
        case HOST_SCRIPT:
            script_run_until_key();
            break;
        case HOST_MEMORY:
            no_keyboard_input();
        }
    }
}

void host_poll_keyboard() {
    typing_poll();
    video_flush_if_due();
    switch (host_kind) {
    case HOST_SCRIPT:
        script_poll();
        break;
    case HOST_WINDOW:
        if (host.quit.load()) end_program(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
    case HOST_MEMORY: {
        // Nothing can arrive: a wait for a release that the test never
        // queued would spin for ever.
        bool stuck;
        {
            std::lock_guard<std::mutex> guard(host.lock);
            stuck = ++host.idle_polls > 1000000;
        }
        if (stuck) no_keyboard_input();
        break;
    }
    }
}

void host_request_quit() {
    std::lock_guard<std::mutex> guard(host.lock);
    host.quit.store(true);
    host.key_arrived.notify_all();
}

static std::atomic<uint8_t> state_key_requested;

void host_state_key_request(HostStateKey key) { state_key_requested.store(key); }

HostStateKey host_state_key_take() {
    if (state_key_requested.load(std::memory_order_relaxed) == HOST_STATE_NONE) return HOST_STATE_NONE;
    return static_cast<HostStateKey>(state_key_requested.exchange(HOST_STATE_NONE));
}

bool host_quit_requested() { return host.quit.load(std::memory_order_relaxed); }

void host_keyboard_reset() {
    std::lock_guard<std::mutex> guard(host.lock);
    host.handler = nullptr;
    host.extended_prefix = false;
    host.alt_input = 0;
    host.head = host.count = 0;
    host.quit.store(false);
    host.run_started.store(false);
    host.idle_polls = 0;
}
