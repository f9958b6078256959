// The picker's console and keyboard for its tests: an 80 x 25 screen in
// memory behind console.h, keys from a queue behind bios_wait_key, and a copy
// of the screen taken each time a key is awaited.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Screen = std::vector<std::string>;   // 25 rows of 80 characters

struct ScreenConsole {
  Screen screen;
  int column, row;                // 1-based cursor
  std::vector<uint16_t> keys;     // still to be delivered
  size_t next_key;
  std::vector<Screen> shown;      // the screen before each key was read
  int clears;
  int bells;
};
extern ScreenConsole screen_console;

// Empty screen, the given keys queued.
void screen_console_reset(const std::vector<uint16_t>& keys);
