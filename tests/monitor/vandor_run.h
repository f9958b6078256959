// Whole-program runs: vandor headless on a script, in a scratch directory
// whose VANDOR.INI loads the Atom's ROMs (and the DOS ROM) from ROMS_DIR.
#pragma once
#include <string>
#include <vector>

bool atom_roms_present();
// Writes the profiles file and `script` into the current directory (a
// scratch one, see test_host.h), runs `program` (vandor or vandor8, with
// `options` before the script) there and returns its exit status.
// `more_profiles` is added to the end of VANDOR.INI.
int run_vandor_script(const std::string& script, const char* program = "vandor",
                      const std::string& options = "", const std::string& more_profiles = "");
// A text file the script wrote, one string per line without trailing blanks.
std::vector<std::string> text_lines(const std::string& name);
