// Code page 437, the PC's character set, as Unicode for text dumps.
#pragma once
#include <cstdint>
#include <string>

// The UTF-8 form of one code page 437 character (00 as a blank).
void append_cp437_utf8(std::string& text, uint8_t character);
