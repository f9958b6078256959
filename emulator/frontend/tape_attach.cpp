// Tape images from the command line, the profiles and the F2 menu.  The
// classic model has no cassette interface (its B002 bits 4-5 do not move),
// so there a tape or a record file, once named, turns the fast tape trap on
// by itself; the atom model plays and records the signal unless the fast
// tape option is given.
#include "emulator/frontend/tape_attach.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosnames/dos_names.h"
#include "dosnames/whole_file.h"
#include "emulator/frontend/messages.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/cassette.h"
#include "emulator/machine/machine_model.h"
#include "emulator/pc/program_name.h"
#include "emulator/state/input_files.h"

TapeOptions tape_options;

bool tape_attach(const char* name) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    if (!cassette_insert(resolved, name)) {
        // cassette.error is "NAME: cause" already.
        const char* cause = cassette.error + strlen(name);
        set_load_error(name, *cause == ':' ? cause + 2 : cassette.error);
        return false;
    }
    input_files_note(resolved, "tape image", INPUT_AT_START);
    if (machine_model != MACHINE_ATOM) tape_fast(true);
    return true;
}

bool tape_record(const char* name) {
    char resolved[4096];
    dos_resolve_name(name, resolved, sizeof resolved);
    char conflict[8600];
    if (input_files_conflict(name, resolved, "tape record file", true, conflict, sizeof conflict)) {
        set_load_error(name, "is an input of this run, not written over");
        return false;
    }
    if (cassette.loaded) {
        char played[4096];
        dos_resolve_name(cassette.name, played, sizeof played);
        FileIdentity one, two;
        if (file_identity(played, one) && file_identity(resolved, two) && one.dev == two.dev && one.ino == two.ino) {
            set_load_error(name, "is the tape being played, not written over");
            return false;
        }
    }
    cassette_record_to(resolved, name);
    if (machine_model != MACHINE_ATOM) tape_fast(true);
    return true;
}

void tape_fast(bool on) { cassette_set_fast(on); }

void tape_attach_options() {
    if (tape_options.play && !tape_attach(tape_options.play)) fatal_error(1, PROGRAM_NAME ": %s\n", load_error);
    if (tape_options.record && !tape_record(tape_options.record)) fatal_error(1, PROGRAM_NAME ": %s\n", load_error);
    if (tape_options.fast) tape_fast(true);
}

bool tape_option(const char* word) {
    if (strncmp(word, "--tape=", 7) == 0 && word[7]) tape_options.play = word + 7;
    else if (strncmp(word, "--tape-save=", 12) == 0 && word[12]) tape_options.record = word + 12;
    else if (strcmp(word, "--fast-tape") == 0) tape_options.fast = true;
    else return false;
    return true;
}
