// What every fuzz target shares: a scratch directory to work in, inputs
// turned into files there, and the standard output sent away so that the
// programs' messages do not drown libFuzzer's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Makes a fresh scratch directory, changes into it and silences stdout.
// Returns its path.  Called once, from LLVMFuzzerInitialize.
const std::string& fuzz_scratch_dir();
// Writes the bytes to name (relative to the scratch directory).
void fuzz_write_file(const char* name, const uint8_t* data, size_t size);
void fuzz_write_text(const char* name, const std::string& text);
// True when name lies in the directory FUZZ_ARTIFACTS names, where libFuzzer
// keeps the inputs that failed.
bool fuzz_is_artifact(const char* name);
