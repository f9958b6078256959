// Labelled profiles of VANDOR.INI.
#pragma once
#include <cstdint>
#include <string>

#include "emulator/machine/machine_model.h"
#include "emulator/pc/host_services.h"   // profile_label

// 1: found with at least one line; 0: the label line was the file's last.
// A missing file or label ends the program with exit status 1.
uint16_t load_profile(const char* label);
// The label has its section in VANDOR.INI (false also without the file).
bool profile_label_exists(const char* label);
// The last valid MACHINE key in the label's section (false without one);
// read before the profile is applied, as the model decides how memory starts.
bool profile_machine_model(const char* label, MachineModel* model);
// The label of the profile applied last, as written in VANDOR.INI without
// its brackets; empty before any.  Safe to read from the window's thread.
std::string profile_label();
