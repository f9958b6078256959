// The host side of the PC keyboard: the interrupt-9 hook for the emulator's
// handler, and otherwise a BIOS that turns presses into (scan code,
// character) pairs, US layout, with the shift-state bytes at 0417/0418.
// In the window build the SDL thread delivers keys while the emulator
// thread waits, so the queue and the hook sit behind one mutex.
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/program_name.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "emulator/frontend/script.h"
#include "emulator/frontend/session.h"
#include "emulator/machine/keyboard.h"
#include "emulator/pc/pc.h"

HostKind host_kind = HOST_MEMORY;

namespace {
constexpr int KEY_QUEUE_SIZE = 64;

struct HostKeyboard {
    std::mutex lock;
    std::condition_variable key_arrived;
    bool handler_installed = false;
    bool extended_prefix = false;
    uint16_t queue[KEY_QUEUE_SIZE];
    int head = 0, count = 0;
    std::atomic<bool> quit{false};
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

// The shift-state part of INT 9: true when the code was a shift key.
bool track_shift_keys(uint8_t code, bool extended) {
    bool release = code & 0x80;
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
        if (!release && !(bios_keyboard_flags_418.load() & 0x40))
            bios_keyboard_flags_417.fetch_xor(0x40);
        set_flag_418(0x40, !release);
        return true;
    case 0x45:   // Num Lock and Scroll Lock: no state kept here
    case 0x46:
        return true;
    default:
        return false;
    }
}

// One press as the BIOS turns it into a key word; 0 when it gives none.
uint16_t translate_press(uint8_t code, bool extended) {
    uint8_t flags = bios_keyboard_flags_417.load();
    bool shift = flags & 0x03, ctrl = flags & 0x04, alt = flags & 0x08, caps = flags & 0x40;
    uint16_t scan = static_cast<uint16_t>(code) << 8;
    if (code >= 0x3B && code <= 0x44) {   // F1-F10 and their shifted twins
        if (alt) return static_cast<uint16_t>((code - 0x3B + 0x68) << 8);
        if (ctrl) return static_cast<uint16_t>((code - 0x3B + 0x5E) << 8);
        if (shift) return static_cast<uint16_t>((code - 0x3B + 0x54) << 8);
        return scan;
    }
    if (code == 0x57 || code == 0x58) return 0;   // F11/F12 were unknown to this BIOS call
    if (extended && code == 0x1C) return scan | (ctrl ? 0x0A : '\r');
    if (extended && code == 0x35) return scan | '/';
    if (code >= 0x47 && code <= 0x53) {   // keypad (Num Lock off) and the separate twins
        if (code == 0x4A) return scan | '-';
        if (code == 0x4E) return scan | '+';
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
        // Shift turns the keypad into digits, as Num Lock would.
        if (shift && !extended) return scan | static_cast<uint8_t>("789-456+1230."[code - 0x47]);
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

void bios_keyboard_interrupt(uint8_t code) {
    if (code == 0xE0) {
        host.extended_prefix = true;
        return;
    }
    bool extended = host.extended_prefix;
    host.extended_prefix = false;
    if (track_shift_keys(code, extended)) return;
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

void install_keyboard_handler() {
    std::lock_guard<std::mutex> guard(host.lock);
    host.handler_installed = true;
}

void restore_keyboard_handler() {
    std::lock_guard<std::mutex> guard(host.lock);
    host.handler_installed = false;
    host.extended_prefix = false;
}

bool keyboard_handler_installed() {
    std::lock_guard<std::mutex> guard(host.lock);
    return host.handler_installed;
}

void host_key_event(uint8_t scan_code) {
    std::lock_guard<std::mutex> guard(host.lock);
    host.idle_polls = 0;
    if (host.handler_installed)
        keyboard_interrupt(scan_code);
    else
        bios_keyboard_interrupt(scan_code);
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

bool host_quit_requested() { return host.quit.load(std::memory_order_relaxed); }

void reset_host_keyboard() {
    std::lock_guard<std::mutex> guard(host.lock);
    host.handler_installed = false;
    host.extended_prefix = false;
    host.head = host.count = 0;
    host.quit.store(false);
    host.idle_polls = 0;
}
