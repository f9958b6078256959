// A fixed table of the files a run reads; an input that does not fit is
// still read, only no longer protected, which the table's size makes a
// case for hundreds of files on one command line.
#include "emulator/state/input_files.h"

#include <cstring>

#include "dosnames/whole_file.h"

namespace {
// The program's name as pc/program_name.h has it; that header is a layer up.
#if VANDOR_BUILD == 8
const char PROGRAM[] = "vandor8";
#else
const char PROGRAM[] = "vandor";
#endif
constexpr int INPUT_SLOTS = 64;
struct InputFile {
    FileIdentity id;
    const char* role;   // a string constant
    bool kept;
    bool output;
};
InputFile inputs[INPUT_SLOTS];
int input_count;

void note(const FileIdentity& id, const char* role, InputKeep keep) {
    for (int i = 0; i < input_count; i++) {
        if (inputs[i].id.dev != id.dev || inputs[i].id.ino != id.ino) continue;
        if (keep != INPUT_AT_START) {   // a kept role wins over a start-up one
            inputs[i].kept = true;
            inputs[i].output = keep == OUTPUT_STREAM;
            inputs[i].role = role;
        }
        return;
    }
    if (input_count < INPUT_SLOTS) inputs[input_count++] = {id, role, keep != INPUT_AT_START, keep == OUTPUT_STREAM};
}
}  // namespace

void input_files_note(const char* path, const char* role, InputKeep keep) {
    FileIdentity id;
    if (file_identity(path, id)) note(id, role, keep);
}

void input_files_note_stream(FILE* stream, const char* role, InputKeep keep) {
    FileIdentity id;
    if (file_identity_of(stream, id)) note(id, role, keep);
}

void input_files_forget_stream(FILE* stream) {
    FileIdentity id;
    if (!file_identity_of(stream, id)) return;
    for (int i = 0; i < input_count; i++)
        if (inputs[i].id.dev == id.dev && inputs[i].id.ino == id.ino) {
            inputs[i] = inputs[--input_count];
            return;
        }
}

namespace {
const InputFile* find(const char* path, bool at_start) {
    FileIdentity id;
    if (!file_identity(path, id)) return nullptr;
    for (int i = 0; i < input_count; i++)
        if (inputs[i].id.dev == id.dev && inputs[i].id.ino == id.ino && (at_start || inputs[i].kept))
            return &inputs[i];
    return nullptr;
}
}  // namespace

const char* input_files_role(const char* path, bool at_start) {
    const InputFile* input = find(path, at_start);
    return input ? input->role : nullptr;
}

bool input_files_conflict(const char* name, const char* path, const char* output_role, bool at_start, char* text,
                          size_t size) {
    const InputFile* input = find(path, at_start);
    if (!input) return false;
    if (input->output)
        snprintf(text, size, "%s: %s is the %s and also the %s, not written over\n", PROGRAM, name, output_role,
                 input->role);
    else
        snprintf(text, size, "%s: %s is the %s and also an input (%s), not written over\n", PROGRAM, name,
                 output_role, input->role);
    return true;
}

const char* input_files_other_role(const char* path) {
    const InputFile* input = find(path, false);
    if (!input || strncmp(input->role, "disk image", 10) == 0) return nullptr;
    return input->role;
}

void input_files_reset() { input_count = 0; }
