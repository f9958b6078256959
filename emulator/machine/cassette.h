// The cassette recorder: the tape image being played (UEF or CSW, read
// whole into TapeBytes), its position (the tape counter, in bytes), and the
// tape SAVE records onto, written out as a whole UEF or CSW file at the end
// of every block.  The atom model's cassette interface plays and records
// it as a signal (tape_signal.h); the fast tape option sends the kernel's
// tape routines to this module instead (the trap: cpu/tape_trap.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "emulator/machine/tape_bytes.h"

constexpr size_t CASSETTE_NAME_CHARS = 4096;

struct Cassette {
    TapeBytes tape;            // played
    bool loaded;
    char name[CASSETTE_NAME_CHARS];   // as the user gave it
    size_t position;           // the next byte to play
    TapeBytes recorded;        // SAVE's output, all of it since the start
    bool recording;
    bool record_csw;           // else UEF
    char record_path[CASSETTE_NAME_CHARS];   // Linux name
    char record_name[CASSETTE_NAME_CHARS];   // as the user gave it
    uint32_t pending_tone;     // carrier cycles before the next recorded byte
    bool fast;                 // the kernel's routines are trapped
    uint16_t trap_address;     // the routine whose first instruction was fetched
    char error[CASSETTE_NAME_CHARS + 200];   // why the last insert or write failed
};
extern Cassette cassette;

// Reads the UEF or CSW image at PATH (a Linux name); SHOWN is the name in
// messages.  False with cassette.error "SHOWN: cause"; the tape before stays.
bool cassette_insert(const char* path, const char* shown);
// The same for an image already in memory (the fuzz target, tests).
bool cassette_insert_bytes(const uint8_t* data, size_t size, const char* shown);
void cassette_eject();
void cassette_rewind();
// SAVE records from now on into PATH: a CSW file when its name ends in
// .csw (any case), else a UEF file.  Nothing is written until a block ends.
void cassette_record_to(const char* path, const char* shown);
// Writes everything recorded to the record file; false with cassette.error.
bool cassette_write_recording();

// The next byte played, or false at the end of the tape.
bool cassette_play_byte(uint8_t& value);
// Winds on to the next byte a lead tone comes before (staying at one
// that has it); false when no block is left.
bool cassette_find_block();
void cassette_record_tone(uint32_t cycles);
// False when the recording is full.
bool cassette_record_byte(uint8_t value);

// The fast tape option on or off: the kernel's pages FB and FC are then
// read through the decoder, which calls cassette_rom_fetch (as it does in
// the atom model while a tape is in, for the deck's PLAY and STOP).
void cassette_set_fast(bool on);
void cassette_rom_fetch(uint16_t address);
void cassette_reset();
// On stderr, and the run's status says an output failed.
void cassette_report_write_failure();
void cassette_report_full();
