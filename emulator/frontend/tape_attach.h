// Tape images named at start-up: --tape=FILE (a UEF or CSW image to play),
// --tape-save=FILE (SAVE records there, as CSW for a .csw name, else UEF),
// --fast-tape, and the profile keys TAPE, TAPESAVE, FASTTAPE.
#pragma once

struct TapeOptions {
    const char* play;     // from the command line, or null
    const char* record;
    bool fast;
};
extern TapeOptions tape_options;

// Reads the image NAME (a DOS or Linux name) onto the cassette; false with load_error set.
bool tape_attach(const char* name);
// SAVE records into NAME from now on; false with load_error set when NAME is an input.
bool tape_record(const char* name);
// Turns the kernel's tape routines over to the cassette (see cpu/tape_trap.cpp).
void tape_fast(bool on);
// The command line's tape options, after its profiles; a failure ends the program.
void tape_attach_options();
// "--tape=FILE" and its kin into tape_options; false for another word.
bool tape_option(const char* word);
