// Runs the real programs in scratch directories for the fault tests, and
// the small helpers they share.
#pragma once
#include <string>

struct ProgramRun {
    int status;          // exit status, or 128 + signal
    std::string out;     // standard output and standard error together
};

// A fresh scratch directory under /tmp.
std::string scratch_dir();
void put_file(const std::string& path, const std::string& bytes);
std::string get_file(const std::string& path);
// Runs "cd dir && env <env> program args", output captured.
ProgramRun run_in(const std::string& dir, const std::string& command_line, const std::string& env = "");
// The soft open-file limit of this process (children inherit it).
long open_file_limit();
