// The debugger tests' program (program.asm, assembled by plex into the
// scratch directory with its symbol file) on a fresh in-memory machine.
#pragma once
#include <cstdint>
#include <string>

// A fresh machine and debugger, the program at 2900, program.sym beside it,
// PC at 2900 and the cursor on `row`.
void debugger_fixture(int row = 4);
// The screen rows holding `text`, joined by newlines (for messages).
std::string screen_text();
bool screen_shows(const std::string& text);
