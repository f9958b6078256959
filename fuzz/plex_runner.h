// The assembler inside a fuzz target: both passes of one source with the
// state reset before each input, the fatal exits turned into a return, and
// no output file written anywhere.
#pragma once

// Option bits chosen by a fuzz input for one run.
struct PlexRunOptions {
    unsigned flags;    // bit 0 paging, 1 label table, 2 long labels, 3 hex table,
                       // 4 contiguous, 5 ignore case, 6 expanded lines, 7 symbol file
    int object_format; // 0-3
    unsigned strict;
    unsigned class_mask;
};

// Once, from LLVMFuzzerInitialize.
void plex_fuzz_init();
// Puts the run state, labels, macros and listing state back to a program start.
void plex_reset();
// Loads the table plex<name>.tab; false when the assembler left by a fatal exit.
bool plex_load_table(const char* name);
// Both passes and the output steps of plex_main on the file `source`;
// returns the exit status the program would have had.
int plex_assemble(const char* source, const PlexRunOptions& options);
