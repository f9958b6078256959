// The cassette interface's signal (see tape_signal.h).  Left out: the
// audio itself (levels only, no filter or noise), the interface's own
// timing slack, and any encoding but the Atom's: 300 baud, a 0 bit four
// cycles of 1200 Hz, a 1 bit eight cycles of 2400 Hz, a start bit, eight
// data bits from the lowest and a stop bit.  The signal and the ports from
// the Atom's circuit diagram and Acorn's manual (Atomic Theory and
// Practice); what the kernel's routines need of it from the kernel ROM
// (its read counts edges of bit 5 in loops of known length, its write
// waits on the 2400 Hz clock of bit 4).
#include "emulator/machine/tape_signal.h"

#include <cstddef>

#include "emulator/machine/cassette.h"
#include "emulator/machine/machine_clock.h"

namespace {
// Time is counted in half cycles of 2400 Hz: 1,000,000 / 4800 = 625 / 3
// processor cycles each.  A 1 bit is sixteen short halves (one unit each),
// a 0 bit eight long ones (two units), 3.33 ms either way.
constexpr uint64_t unit_cycles(uint64_t units) { return units * 625 / 3; }
constexpr uint64_t BIT_CYCLES = 10000 / 3;
// Carrier shorter than this between two bytes is the writer's slack after
// the stop bit, not a tone of its own.
constexpr uint64_t SLACK_CYCLES_OF_TONE = 16;
// No edge for this long while the clock is off: the block has ended.
constexpr uint64_t GAP_CYCLES = 1000;
// The longest half a 0 bit's cycle is taken for.
constexpr uint64_t LONG_HALF_MAX_CYCLES = 1000;
// Half of a 1200 Hz cycle is 417 cycles, of 2400 Hz 208.
constexpr uint64_t SHORT_HALF_MAX_CYCLES = 312;

struct Player {
    bool moving;
    bool by_hand;           // PLAY pressed, not started by the kernel
    uint64_t origin;        // the cycle unit 0 began at
    uint64_t units;         // units from origin to the end of the half in hand
    uint64_t stopped_at;
    uint64_t heard_at;      // the kernel's tape input routines last ran
    uint8_t level;
    // What comes next on the tape: the tone before the byte at
    // cassette.position, then its ten bits.
    uint64_t tone_halves;
    int bit;                // 0 start, 1-8 data, 9 stop, 10 the byte is over
    unsigned halves_left;   // in the bit in hand
    bool bit_long;
    uint8_t value;
    bool started;           // the first half has been taken
};

struct Recorder {
    uint8_t outputs;        // port C bits 0-1 as last written
    uint64_t tone_since;    // the clock was gated onto the tape
    uint64_t last_edge;
    // The byte being put together: bit -1 between bytes, else the next
    // bit (1-8 the data bits, 9 the stop bit).
    int bit;
    uint8_t value;
    unsigned long_halves;      // of the 0 bit in hand
    uint64_t carrier_cycles;   // of tone before the next byte
    size_t unwritten;          // bytes since the record file was written
};

Player player = {false, false, 0, 0, 0, 0, 0, 0, 10, 0, false, 0, false};
Recorder recorder = {0, 0, 0, -1, 0, 0, 0, 0};

// The length of the next half cycle on the tape, in units; 0 at its end.
unsigned next_half() {
    for (;;) {
        if (player.tone_halves > 0) {
            player.tone_halves--;
            return 1;
        }
        if (player.halves_left > 0) {
            player.halves_left--;
            return player.bit_long ? 2 : 1;
        }
        if (player.bit < 10) player.bit++;
        if (player.bit == 10) {
            if (!cassette.loaded || cassette.position >= cassette.tape.data.size()) return 0;
            player.value = cassette.tape.data[cassette.position];
            player.tone_halves = uint64_t(cassette.tape.tone_before[cassette.position]) * 2;
            cassette.position++;
            player.bit = -1;   // the start bit comes once the tone is over
            player.halves_left = 0;
            continue;
        }
        bool one = player.bit == 9 || (player.bit >= 1 && ((player.value >> (player.bit - 1)) & 1));
        player.bit_long = !one;
        player.halves_left = one ? 16 : 8;
    }
}

uint64_t next_edge() { return player.origin + unit_cycles(player.units); }

void start(uint64_t cycle) {
    if (player.moving) return;
    player.moving = true;
    if (!player.started) {
        player.started = true;
        player.origin = cycle;
        unsigned half = next_half();
        if (half == 0) {
            player.moving = false;
            player.started = false;
            return;
        }
        player.units = half;
        return;
    }
    player.origin += cycle - player.stopped_at;   // the half in hand goes on from where it stood
}

void stop(uint64_t cycle) {
    if (!player.moving) return;
    player.moving = false;
    player.stopped_at = cycle;
}

// The deck brought up to CYCLE: every edge before it taken, and the stop
// that came in between if the kernel stopped listening.
void play_until(uint64_t cycle) {
    if (!player.moving) return;
    uint64_t until = cycle;
    bool stopping = !player.by_hand && player.heard_at + TAPE_SIGNAL_STOP_CYCLES < cycle;
    if (stopping) until = player.heard_at + TAPE_SIGNAL_STOP_CYCLES;
    while (next_edge() <= until) {
        player.level ^= 1;
        unsigned half = next_half();
        if (half == 0) {   // the end of the tape: the level stays
            player.moving = false;
            player.started = false;
            return;
        }
        player.units += half;
    }
    if (stopping) stop(until);
}

void write_block() {
    recorder.unwritten = 0;
    if (!cassette_write_recording()) cassette_report_write_failure();
}

void take_bit(bool one) {
    if (recorder.bit < 0) {
        if (one) return;
        recorder.bit = 1;   // a start bit: the data bits come next
        recorder.value = 0;
        return;
    }
    if (recorder.bit >= 1 && recorder.bit <= 8 && one) recorder.value |= uint8_t(1u << (recorder.bit - 1));
    if (++recorder.bit < 10) return;
    recorder.bit = -1;   // the stop bit ends the byte
    uint64_t tone = recorder.carrier_cycles * 3 / 1250;   // cycles of 2400 Hz
    recorder.carrier_cycles = 0;
    if (tone < SLACK_CYCLES_OF_TONE) tone = 0;
    cassette_record_tone(tone > UINT32_MAX ? UINT32_MAX : uint32_t(tone));
    if (!cassette_record_byte(recorder.value)) {
        cassette_report_full();
        return;
    }
    recorder.unwritten++;
}

// The clock gated onto the tape for CYCLES: 1 bits while a byte is being
// written (to the nearest whole bit), then tone before the next byte.
void take_tone(uint64_t cycles) {
    if (recorder.bit >= 0) {
        uint64_t bits = (cycles * 3 + 5000) / 10000;
        while (bits > 0 && recorder.bit >= 0) {
            take_bit(true);
            bits--;
            cycles = cycles > BIT_CYCLES ? cycles - BIT_CYCLES : 0;
        }
        if (recorder.bit >= 0) return;
    }
    recorder.carrier_cycles += cycles;
}

// Silence: a byte cut short is dropped, and the block so far is written.
void take_gap() {
    recorder.bit = -1;
    recorder.long_halves = 0;
    recorder.carrier_cycles = 0;
    if (recorder.unwritten > 0) write_block();
}

// A half cycle of CYCLES while the clock is off: eight of 1200 Hz make a
// 0 bit.  (The kernel writes nothing shorter with the clock off.)
void take_half(uint64_t cycles) {
    if (cycles > LONG_HALF_MAX_CYCLES) {
        take_gap();
        return;
    }
    if (cycles <= SHORT_HALF_MAX_CYCLES) return;
    if (++recorder.long_halves < 8) return;
    recorder.long_halves = 0;
    take_bit(false);
}

bool decoding() { return cassette.recording && !cassette.fast; }
}  // namespace

uint8_t tape_signal_input(uint64_t cycle) {
    play_until(cycle);
    uint8_t clock = (cycle * 3 / 625) & 1 ? 0x00 : 0x10;
    return uint8_t(clock | (player.level ? 0x20 : 0x00));
}

void tape_signal_output(uint8_t outputs, uint64_t cycle) {
    outputs &= 0x03;
    uint8_t old = recorder.outputs;
    if (outputs == old) return;
    recorder.outputs = outputs;
    if (decoding()) {
        if (old & 0x02) {
            take_tone(cycle - recorder.tone_since);
            recorder.last_edge = cycle;
        } else if ((outputs & 0x02) || ((old ^ outputs) & 0x01)) {
            // An edge, or the clock gated on, ends the half in hand.
            take_half(cycle - recorder.last_edge);
            recorder.last_edge = cycle;
            if (outputs & 0x02) {
                // A 0 bit cut short by the tone still counts if it got halfway.
                if (recorder.long_halves >= 4) take_bit(false);
                recorder.long_halves = 0;
            }
        }
        if (!(outputs & 0x02)) machine_wake_at(cycle + GAP_CYCLES + 1);
    }
    if (outputs & 0x02) recorder.tone_since = cycle;
}

void tape_signal_heard(uint16_t address, uint64_t cycle) {
    // SAVE's block writer starts (after the key at RECORD TAPE): the deck
    // records the lead tone from here, not from whenever the tone came on.
    if (address == 0xFB3B && (recorder.outputs & 0x02) && recorder.tone_since < cycle) recorder.tone_since = cycle;
    bool input_routine = (address >= 0xFB8E && address < 0xFC2B) || (address >= 0xFCBD && address < 0xFCD8);
    if (!input_routine) return;
    player.heard_at = cycle;
    start(cycle);
}

void tape_signal_play(bool on, uint64_t cycle) {
    play_until(cycle);
    player.by_hand = on;
    if (on) start(cycle);
    else stop(cycle);
}

bool tape_signal_moving(uint64_t cycle) {
    play_until(cycle);
    return player.moving;
}

void tape_signal_wound() {
    player.moving = false;
    player.by_hand = false;
    player.started = false;
    player.tone_halves = 0;
    player.halves_left = 0;
    player.bit = 10;
}

void tape_signal_record_start() {
    recorder.bit = -1;
    recorder.long_halves = 0;
    recorder.carrier_cycles = 0;
    recorder.unwritten = 0;
}

void tape_signal_catch_up(uint64_t now) {
    if (!decoding() || recorder.unwritten == 0 || (recorder.outputs & 0x02)) return;
    if (now - recorder.last_edge > GAP_CYCLES) {
        take_gap();
        return;
    }
    machine_wake_at(recorder.last_edge + GAP_CYCLES + 1);
}
