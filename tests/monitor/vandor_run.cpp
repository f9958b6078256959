// Running the vandor program on a script for whole-program tests.
#include "tests/monitor/vandor_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "tests/monitor/test_host.h"

// Checks the same four names that run_vandor_script writes into VANDOR.INI, so the two lists have
// to change together.
bool atom_roms_present() {
    for (const char* rom : {"akernel.rom", "abasic.rom", "afloat.rom", "dosrom.rom"})
        if (!std::filesystem::exists(std::string(ROMS_DIR) + "/" + rom)) return false;
    return true;
}

int run_vandor_script(const std::string& script, const char* program, const std::string& options,
                      const std::string& more_profiles) {
    std::string roms = ROMS_DIR;
    // Only the exact name "vandor8" selects the [VANDOR8] section; any other program gets
    // [VANDOR9].
    std::string label = std::string(program) == "vandor8" ? "[VANDOR8]\n" : "[VANDOR9]\n";
    write_text_file("VANDOR.INI",
                    label +
                    "ADDRESS = F000\nLOADBIN = " + roms + "/akernel.rom\n"
                    "ADDRESS = C000\nLOADBIN = " + roms + "/abasic.rom\n"
                    "ADDRESS = D000\nLOADBIN = " + roms + "/afloat.rom\n"
                    "ADDRESS = E000\nLOADBIN = " + roms + "/dosrom.rom\n" + more_profiles);
    write_text_file("script.txt", script);
    // The file names are relative, so the current directory must not change between writing them
    // and this run. Both output streams land in output.txt.
    std::string command = std::string(BIN_DIR) + "/" + program + " " + options +
                          " --script=script.txt > output.txt 2>&1";
    int status = std::system(command.c_str());
    // -1 means that the shell could not be started or did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> text_lines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // For a blank row the search returns npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);   // the Atom screen's rows are full width
        lines.push_back(line);
    }
    return lines;
}
