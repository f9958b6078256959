// The picker as vandor runs it: drawn by the emulator's console into CGA
// text memory, keys typed through the BIOS key queue as scan codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "picker/picker.h"

namespace fs = std::filesystem;

// Runs pick_file against the emulated PC: input arrives as scan codes pushed through
// host_key_event, and output is read back from pc_video.ram. The fixture makes a scratch directory
// of 30 files, resets the host and selects the emulator's mode with picker_standalone. Each test
// queues its keys before it calls pick_file, then checks the result, the path buffer and, after a
// choice, the screen cells.
static void press(uint8_t scan, bool extended) {
  if (extended) host_key_event(0xE0);
  host_key_event(scan);
  if (extended) host_key_event(0xE0);
  host_key_event(static_cast<uint8_t>(scan | 0x80));
}

// A cell takes two bytes, character first, hence the factor 2: with 80 columns, column 16 of row
// 10 is byte (9 * 80 + 15) * 2 = 1470.
static std::string text_at(int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; c++)
    text += static_cast<char>(pc_video.ram[((row - 1) * PC_TEXT_COLUMNS + c - 1) * 2]);
  return text;
}

class PickerInEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/picker_emulator_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    directory = name;
    for (int i = 0; i < 30; i++) std::ofstream(directory / ("N" + std::to_string(10 + i) + ".BIN")) << "x";
    pc_reset_host();
    picker_standalone = false;
  }
  void TearDown() override { fs::remove_all(directory); }
  fs::path directory;
};

TEST_F(PickerInEmulator, DrawsOnTheTextScreenAndTakesBiosKeys) {
  for (int i = 0; i < 7; i++) press(0x50, true);   // Down to row 10
  press(0x4D, true);                                // Right to column 16
  press(0x1C, false);                               // Enter
  char path[64];
  std::string pattern = directory.string() + "/*.bin";
  std::strcpy(path, pattern.c_str());
  ASSERT_EQ(pick_file(path, sizeof path), 0);

  EXPECT_EQ(text_at(1, 1, static_cast<int>(pattern.size())), pattern);
  EXPECT_EQ(text_at(1, 2, 80), std::string(80, ' '));
  std::string cell = text_at(16, 10, 8);
  EXPECT_EQ(cell[0], '>');
  // The marker must be gone from the entry it passed through as well as from the one it started
  // on.
  EXPECT_EQ(text_at(1, 10, 1), " ");
  EXPECT_EQ(text_at(1, 3, 1), " ");
  EXPECT_EQ(text_at(16, 11, 8), std::string(8, ' '));   // 30 files end at row 10 of column 16
  EXPECT_EQ(std::string(path), directory.string() + "/" + cell.substr(1));
}

TEST_F(PickerInEmulator, EscKeepsThePattern) {
  press(0x01, false);
  char path[64];
  std::string pattern = directory.string() + "/";
  std::strcpy(path, pattern.c_str());
  EXPECT_EQ(pick_file(path, sizeof path), 2);
  EXPECT_EQ(std::string(path), pattern + "*.*");
}
