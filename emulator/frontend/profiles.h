// Labelled profiles of VANDOR.INI.
#pragma once
#include <cstdint>

// 1: found with at least one line; 0: the label line was the file's last.
// A missing file or label ends the program with exit status 1.
uint16_t load_profile(const char* label);
// The label has its section in VANDOR.INI (false also without the file).
bool profile_label_exists(const char* label);
