// File names as DOS programs and profiles write them, found on Linux: "\"
// separates directories, and a name that does not exist as written is
// looked up without regard to case, one directory level at a time.
#pragma once
#include <cstddef>
#include <cstdio>

// The name as it exists on this system; for a file that does not exist,
// the name with its directories resolved and its last part as written.
void dos_resolve_name(const char* name, char* resolved, size_t size);
bool dos_file_exists(const char* name);
FILE* dos_fopen(const char* name, const char* mode);
