// Driving the in-memory PC from a test: typing keys into the BIOS queue,
// reading the text screen back, a fresh machine, and a scratch directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Press and release the keys that type `text` on a US keyboard ("\r" Enter,
// "\b" Backspace, "\x1b" Esc); Shift is held where the character needs it.
void type_text(const char* text);
// Press and release one key by its set-1 scan code, with the E0 prefix
// when `extended`.
void press_key(uint8_t scan_code, bool extended = false);
constexpr uint8_t SCAN_F1 = 0x3B, SCAN_F7 = 0x41, SCAN_UP = 0x48, SCAN_PGDN = 0x51;

// Row 1-25 of the 80-column screen, without trailing blanks.
std::string screen_row(int row);
std::vector<std::string> screen_rows(int first, int last);

// Program-start state of the machine, the run flags and the PC host, with
// the console's cursor at column 1 of `row`.
void fresh_machine(int row = 1);

// A new empty directory, made the current one; removed by the next call
// and at exit.
std::string enter_scratch_directory();
std::vector<uint8_t> read_file(const std::string& name);
void write_file(const std::string& name, const std::vector<uint8_t>& bytes);
void write_text_file(const std::string& name, const std::string& text);
