// The files this run reads (profiles, script, keyboard definition, loaded
// programs, disk images) and the streams it writes, by device and inode, so
// that no output is ever one of them.  Names only; no file is opened here.
#pragma once
#include <cstddef>
#include <cstdio>

enum InputKeep {
    INPUT_AT_START,   // read once at start-up (a loaded program): may be saved over later
    INPUT_KEPT,       // in use for the whole run (VANDOR.INI, the script, a disk image)
    OUTPUT_STREAM,    // written for the whole run (the printer output, the debug file)
};
// Note a file by its Linux name, or by its open stream.
void input_files_note(const char* path, const char* role, InputKeep keep);
void input_files_note_stream(FILE* stream, const char* role, InputKeep keep);
// Forget the stream's entry (a disk image unbound, a file closed).
void input_files_forget_stream(FILE* stream);
// The role of the noted file that PATH (a Linux name) is, or null.  At
// start-up every entry counts; later only the kept ones.
const char* input_files_role(const char* path, bool at_start);
// True when PATH is a noted file, with the one line that says so in TEXT:
// "vandor: NAME is the OUTPUT and also an input (ROLE), not written over",
// or "... is the OUTPUT and also the printer output, not written over".
bool input_files_conflict(const char* name, const char* path, const char* output_role, bool at_start, char* text,
                          size_t size);
// For a disk image to be written: the role of the file PATH is when it is
// one the run keeps for something else (VANDOR.INI, the script, the printer
// output, the debug file), or null.  Disk images themselves do not count.
const char* input_files_other_role(const char* path);
void input_files_reset();
