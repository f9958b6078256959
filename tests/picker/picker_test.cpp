// The picker on real directories: pattern completion, DOS matching, pages
// of 110 entries, the cursor keys, Enter and Esc in both programs, and names
// that DOS never had (long, with control characters, thousands of them).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "picker/picker.h"
#include "tests/picker/screen_console.h"

namespace fs = std::filesystem;

// Drives pick_file with scripted BIOS key codes and checks what it returns, what it leaves in the
// caller's buffer and what it drew. The fixture's pick() fills the buffer, queues the keys in
// screen_console and runs the picker, while the console keeps a copy of the screen for each key
// awaited. Tests fetch such a copy with shown(n) and turn it into entries with cells_of, names_of
// and marked. Each pick() resets the console, so screens must be examined before the next run.
enum : uint16_t {
  ESC = 0x011B, ENTER = 0x1C0D, HOME = 0x4700, UP = 0x4800, PGUP = 0x4900, LEFT = 0x4B00,
  RIGHT = 0x4D00, END = 0x4F00, DOWN = 0x5000, PGDN = 0x5100, KEY_A = 0x1E61,
};

// The columns lie 15 apart and hold 22 rows each, from row 3 to 24, which gives the 110 entries of
// a full page.
static const int ENTRY_COLUMNS[] = {1, 16, 31, 46, 61};

struct Cell {
  int row, column;
  char marker;
  std::string name;
  bool operator==(const Cell&) const = default;
};

// The entries a screen shows, column by column, as a user would read them.
static std::vector<Cell> cells_of(const Screen& screen) {
  std::vector<Cell> cells;
  for (int column : ENTRY_COLUMNS)
    for (int row = 3; row <= 24; row++) {
      std::string text = screen[row - 1].substr(column - 1, 15);
      // The last non-blank index is also the length of the name, because the marker takes index 0:
      // ">GAME.BIN" ends at index 8 and substr(1, 8) gives "GAME.BIN". An entirely blank cell
      // holds no entry and is skipped.
      size_t end = text.find_last_not_of(' ');
      if (end == std::string::npos) continue;
      cells.push_back({row, column, text[0], text.substr(1, end)});
    }
  return cells;
}

// A set makes comparisons independent of listing order, and its size exposes names repeated or
// lost when pages are merged.
static std::set<std::string> names_of(const std::vector<Cell>& cells) {
  std::set<std::string> names;
  for (const Cell& cell : cells) names.insert(cell.name);
  return names;
}

// The one highlighted entry; every other entry must carry a blank marker.
static Cell marked(const Screen& screen) {
  std::vector<Cell> cells = cells_of(screen);
  // Row and column 0 lie outside the list, so a screen without a marker cannot be mistaken for one
  // with an entry highlighted.
  Cell found{0, 0, 0, ""};
  int count = 0;
  for (const Cell& cell : cells) {
    if (cell.marker == '>') {
      found = cell;
      count++;
    } else {
      EXPECT_EQ(cell.marker, ' ') << "row " << cell.row << " column " << cell.column;
    }
  }
  EXPECT_EQ(count, 1) << "entries marked";
  return found;
}

static std::string trimmed(const std::string& row) {
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? "" : row.substr(0, end + 1);
}

// Each test runs in a fresh directory of its own, made current.
class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/picker_test_XXXXXX";
    // mkdtemp writes the final name into the array, so it must be a writable copy and not a
    // pointer to the literal.
    ASSERT_NE(mkdtemp(name), nullptr);
    directory = name;
    previous = fs::current_path();
    fs::current_path(directory);
    picker_standalone = false;
  }
  void TearDown() override {
    // The working directory must be left before it is removed, or later relative paths would start
    // from a directory that no longer exists.
    fs::current_path(previous);
    fs::remove_all(directory);
    picker_standalone = false;
  }
  static void make_file(const std::string& name) {
    fs::path path(name);
    // Parents are created on demand, so "C:/GAMES/GAME.BIN" makes an ordinary directory called
    // "C:" inside the scratch directory.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(name) << "x";
  }
  static void make_numbered_files(int count, const char* format) {
    for (int i = 0; i < count; i++) {
      char name[64];
      std::snprintf(name, sizeof name, format, i);
      make_file(name);
    }
  }
  // Runs the picker on `pattern` with the keys; the path buffer is kept.
  uint16_t pick(const std::string& pattern, const std::vector<uint16_t>& keys, int size = 64) {
    // The '#' filling makes bytes the picker did not write recognisable afterwards. The pattern
    // must be shorter than size, since its terminating zero is stored in the same buffer.
    buffer.assign(static_cast<size_t>(size), '#');
    std::copy(pattern.begin(), pattern.end(), buffer.begin());
    buffer[pattern.size()] = 0;
    screen_console_reset(keys);
    uint16_t result = pick_file(buffer.data(), size);
    // Together with the failure bios_wait_key raises when the queue is empty, this demands that
    // the picker reads exactly the keys given.
    EXPECT_EQ(screen_console.next_key, keys.size()) << "keys left unread";
    return result;
  }
  std::string path() const { return buffer.data(); }
  // Index n is the screen just before key n was read, so shown(0) is the first page and shown(n)
  // shows the effect of key n - 1. An index past the last awaited key throws.
  const Screen& shown(size_t before_key) const { return screen_console.shown.at(before_key); }

  fs::path directory, previous;
  std::vector<char> buffer;
};

TEST_F(PickerTest, CompletesThePatternAndListsItsDirectory) {
  make_file("GAME.BIN");
  make_file("x.txt");
  make_file("GAMES/GAME.BIN");
  make_file("GAMES/LEVEL.DAT");
  struct Case {
    const char* pattern;
    const char* completed;
    std::set<std::string> listed;
  } cases[] = {
      {"*.BIN", "*.BIN", {"GAME.BIN"}},
      {"*", "*.*", {"GAME.BIN", "x.txt"}},
      {"A*", "*.*", {"GAME.BIN", "x.txt"}},             // the name part is lost
      {"GAMES\\", "GAMES/*.*", {"GAME.BIN", "LEVEL.DAT"}},
      {"GAMES/", "GAMES/*.*", {"GAME.BIN", "LEVEL.DAT"}},
      {"GAMES", "*.*", {"GAME.BIN", "x.txt"}},         // lists the parent, not GAMES
      {"GAMES\\*.DAT", "GAMES/*.DAT", {"LEVEL.DAT"}},
      {"GAMES/..", "GAMES/../*.*", {"GAME.BIN", "x.txt"}},
      // Directories are found whatever their case, as DOS found them, and
      // the completed pattern names them as they are.
      {"games\\*.dat", "GAMES/*.dat", {"LEVEL.DAT"}},
      {"Games/", "GAMES/*.*", {"GAME.BIN", "LEVEL.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(pick(c.pattern, {ESC}), 2);
    EXPECT_EQ(path(), c.completed);
    EXPECT_EQ(names_of(cells_of(shown(0))), c.listed);
    EXPECT_EQ(trimmed(shown(0)[0]), c.completed);   // the emulator's top line
    EXPECT_EQ(trimmed(shown(0)[1]), "");
  }
}

TEST_F(PickerTest, NothingMatchingReturnsOneAfterThePathLine) {
  make_file("GAME.BIN");
  for (bool standalone : {false, true}) {
    picker_standalone = standalone;
    for (const char* pattern : {"*.XYZ", "NODIR\\*.BIN", "GAME.BIN/*.*"}) {
      SCOPED_TRACE(pattern);
      // No keys are queued because the picker must return without waiting for one; asking for a
      // key would fail the test.
      EXPECT_EQ(pick(pattern, {}), 1);
      std::string completed = path();
      // The prefix takes 7 characters and the padding fills the row to 80, so the comparison also
      // proves that nothing else stands on it.
      EXPECT_EQ(screen_console.screen[0], ("PATH = " + completed).append(80 - 7 - completed.size(), ' '));
      EXPECT_EQ(screen_console.row, 3);
    }
  }
  // The last run was standalone, so result 1 leaves the completed pattern in the buffer there too,
  // unlike Esc, which empties it.
  EXPECT_EQ(path(), "GAME.BIN/*.*");
}

TEST_F(PickerTest, MatchesNameAndExtensionApartIgnoringCase) {
  // No case lists .hidden.bin, the directory dir.bin or the dangling link dead.bin, although
  // "*.bin" would fit their names; link.bin is listed because it leads to a regular file. The
  // extension starts at the last dot, so "A.TAR.*" finds a.tar.gz with "a.tar" as its name part.
  for (const char* name : {"Game.Bin", "readme", "a.tar.gz", ".hidden.bin", "tool.exe", "A.TXT"})
    make_file(name);
  fs::create_directory("dir.bin");
  fs::create_symlink("Game.Bin", "link.bin");
  fs::create_symlink("missing", "dead.bin");
  struct Case {
    const char* pattern;
    std::set<std::string> listed;
  } cases[] = {
      {"*.*", {"Game.Bin", "readme", "a.tar.gz", "tool.exe", "A.TXT", "link.bin"}},
      {"*.bin", {"Game.Bin", "link.bin"}},
      {"*.", {"readme"}},
      {"*.GZ", {"a.tar.gz"}},
      {"A.TAR.*", {"a.tar.gz"}},
      {"g?me.*", {"Game.Bin"}},
      {"A?.TXT", {"A.TXT"}},
      {"READ*.*", {"readme"}},
      // As in DOS, what follows a '*' in its part is ignored.
      {"*E.*", {"Game.Bin", "readme", "a.tar.gz", "tool.exe", "A.TXT", "link.bin"}},
      {"G*X.B*Q", {"Game.Bin"}},
      {"T*.?*E", {"tool.exe"}},
      {"*.B?", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // An empty result ends the picker before it reads a key, so an Esc in the queue would be
    // reported as left unread.
    if (c.listed.empty()) {
      EXPECT_EQ(pick(c.pattern, {}), 1);
      continue;
    }
    EXPECT_EQ(pick(c.pattern, {ESC}), 2);
    EXPECT_EQ(names_of(cells_of(shown(0))), c.listed);
  }
}

TEST_F(PickerTest, PagesOf110WithOneLeftOver) {
  make_numbered_files(111, "F%03d.BIN");
  EXPECT_EQ(pick("*.BIN", {PGDN, PGDN, PGUP, PGUP, ESC}), 2);

  std::vector<Cell> first = cells_of(shown(0));
  ASSERT_EQ(first.size(), 110u);
  for (size_t i = 0; i < first.size(); i++) {   // column by column, all full
    // Entry 21 is at row 24 of column 1, entry 22 at row 3 of column 16, and entry 109 at row 24
    // of column 61.
    EXPECT_EQ(first[i].row, 3 + static_cast<int>(i % 22));
    EXPECT_EQ(first[i].column, ENTRY_COLUMNS[i / 22]);
  }
  EXPECT_EQ(marked(shown(0)).row, 3);
  EXPECT_EQ(marked(shown(0)).column, 1);

  std::vector<Cell> second = cells_of(shown(1));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].row, 3);
  EXPECT_EQ(second[0].column, 1);
  EXPECT_EQ(second[0].marker, '>');
  std::set<std::string> all = names_of(first);
  all.insert(second[0].name);
  EXPECT_EQ(all.size(), 111u);

  EXPECT_EQ(shown(2), shown(1));   // PgDn on the last page
  EXPECT_EQ(shown(3), shown(0));   // PgUp gives the first page again
  EXPECT_EQ(shown(4), shown(0));   // PgUp on the first page
  // One clear comes at the start and one with each page drawn: first, second, first. The two page
  // keys that cannot move draw nothing.
  EXPECT_EQ(screen_console.clears, 1 + 3);
}

TEST_F(PickerTest, ThreePagesAndMovesThatStayOnTheirPage) {
  make_numbered_files(221, "F%03d.BIN");
  EXPECT_EQ(pick("*.*", {PGDN, PGDN, PGUP, UP, END, DOWN, RIGHT, HOME, LEFT, ESC}), 2);

  std::vector<Cell> third = cells_of(shown(2));
  ASSERT_EQ(third.size(), 1u);
  // The name is compared with itself, so this checks just the position and the marker; which file
  // comes last depends on listing order.
  EXPECT_EQ(third[0], (Cell{3, 1, '>', third[0].name}));
  std::set<std::string> all = names_of(cells_of(shown(0)));
  for (const Cell& cell : cells_of(shown(1))) all.insert(cell.name);
  all.insert(third[0].name);
  EXPECT_EQ(all.size(), 221u);

  EXPECT_EQ(shown(3), shown(1));   // back on the second page, its first entry highlighted
  ASSERT_EQ(cells_of(shown(3)).size(), 110u);
  struct Expected {
    int row, column;
  } after[] = {{3, 1}, {24, 61}, {24, 61}, {24, 61}, {3, 1}, {3, 1}};   // Up End Down Right Home Left
  // Entry i belongs to key 3 + i, whose effect appears in shown(4 + i): Up is key 3 and its result
  // is shown(4).
  for (size_t i = 0; i < std::size(after); i++) {
    SCOPED_TRACE(i);
    Cell cell = marked(shown(4 + i));
    EXPECT_EQ(cell.row, after[i].row);
    EXPECT_EQ(cell.column, after[i].column);
    EXPECT_EQ(names_of(cells_of(shown(4 + i))), names_of(cells_of(shown(1))));
  }
  // The pages drawn are first, second, third and second again; the six cursor moves add no clear.
  EXPECT_EQ(screen_console.clears, 1 + 4);
}

TEST_F(PickerTest, CursorKeysInsideAPageOf30) {
  make_numbered_files(30, "N%02d");   // 22 in column 1, 8 in column 16 (rows 3 to 10)
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int row, column;
  } cases[] = {
      {"start", {}, 3, 1},
      {"Right from row 10", {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, RIGHT}, 10, 16},
      {"Right past the last entry", std::vector<uint16_t>(17, DOWN), 10, 16},
      {"Left in column 1", {LEFT}, 3, 1},
      {"Left in column 1, lower", {DOWN, DOWN, LEFT}, 5, 1},
      {"Up on the first", {UP}, 3, 1},
      {"End", {END}, 10, 16},
      {"Down on the last", {END, DOWN}, 10, 16},
      {"Home", {END, UP, HOME}, 3, 1},
      {"Right then Left", {DOWN, DOWN, DOWN, DOWN, RIGHT, LEFT}, 7, 1},
      {"Right then Up", {DOWN, DOWN, DOWN, DOWN, RIGHT, UP}, 6, 16},
      {"Down into column 16", std::vector<uint16_t>(22, DOWN), 3, 16},
      {"Up back into column 1", {END, HOME, RIGHT, UP}, 24, 1},
      {"Right in the last column", {RIGHT, RIGHT}, 3, 16},
      {"PgUp and PgDn on the only page", {PGDN, PGUP}, 3, 1},
      {"other keys", {KEY_A, 0x3B00}, 3, 1},
  };
  // Seventeen Downs lead from row 3 to row 20, where column 16 has no entry, so Right lands on the
  // last entry at row 10.
  cases[2].keys.push_back(RIGHT);   // Right from row 20 of column 1
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(ENTER);
    EXPECT_EQ(pick("*.*", keys), 0);
    // The final key is Enter, so this screen shows the highlight after all the moves of the case.
    const Screen& last = shown(keys.size() - 1);
    Cell cell = marked(last);
    EXPECT_EQ(cell.row, c.row);
    EXPECT_EQ(cell.column, c.column);
    EXPECT_EQ(cells_of(last).size(), 30u);
    EXPECT_EQ(path(), cell.name);              // Enter takes the highlighted file
    EXPECT_EQ(screen_console.clears, 2);       // moving never redraws the page
  }
}

TEST_F(PickerTest, EnterAndEscInBothPrograms) {
  make_file("C:/GAMES/GAME.BIN");
  make_file("C:/GAMES/GAME.TXT");

  EXPECT_EQ(pick("C:\\GAMES\\*.BIN", {ENTER}), 0);
  EXPECT_EQ(path(), "C:/GAMES/GAME.BIN");
  EXPECT_TRUE(fs::is_regular_file(path()));
  EXPECT_EQ(pick("C:\\GAMES\\*.BIN", {ESC}), 2);
  EXPECT_EQ(path(), "C:/GAMES/*.BIN");

  picker_standalone = true;
  EXPECT_EQ(pick("C:/GAMES/*.BIN", {ENTER}, 80), 0);
  EXPECT_EQ(path(), "C:/GAMES/GAME.BIN");
  EXPECT_EQ(trimmed(shown(0)[0]), "");   // no top line in filepick
  // Standalone, Esc also returns 0, and an empty path is what tells it from a choice; the emulator
  // gets 2 and the completed pattern.
  EXPECT_EQ(pick("C:/GAMES/*.BIN", {ESC}, 80), 0);
  EXPECT_EQ(path(), "");
}

TEST_F(PickerTest, NamesDosNeverHadAreShownSafelyAndReturnedWhole) {
  const std::string long_name = "a_rather_long_file_name.rom";
  const std::string odd_name = "bad\nname\x1b[2J.rom";
  make_file(long_name);
  make_file(odd_name);
  EXPECT_EQ(pick("*.rom", {DOWN, ENTER}), 0);
  std::set<std::string> shown_names = names_of(cells_of(shown(0)));
  // The name part is cut to 8 characters with '~' as the sign of the cut, and a control character
  // shows as '?'. With the marker, 8 + 1 + 4 characters come to 14, which leaves one blank before
  // the next column.
  EXPECT_EQ(shown_names, (std::set<std::string>{"a_rather~.rom", "bad?name~.rom"}));
  for (const std::string& row : shown(0))
    for (char c : row) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
  // The listing order is not assumed: whichever name is highlighted first, Down and Enter must
  // return the other, in its full form.
  std::string first = marked(shown(0)).name == "a_rather~.rom" ? long_name : odd_name;
  std::string second = first == long_name ? odd_name : long_name;
  EXPECT_EQ(path(), second);
}

TEST_F(PickerTest, ThousandsOfFiles) {
  make_numbered_files(3000, "%04d_a_long_name_for_paging.rom");
  // 3000 files make 27 full pages and one of 30, so 27 PgDn keys reach the last page, and End goes
  // to its 30th entry at row 10 of column 16.
  std::vector<uint16_t> keys(27, PGDN);
  keys.push_back(END);
  keys.push_back(ENTER);
  EXPECT_EQ(pick("*.ROM", keys), 0);
  std::set<std::string> all;
  for (size_t page = 0; page < 28; page++) {
    std::vector<Cell> cells = cells_of(shown(page));
    EXPECT_EQ(cells.size(), page < 27 ? 110u : 30u);
    for (const Cell& cell : cells) all.insert(cell.name);
  }
  // The number leads each name, so cut forms such as "0000_a_l~.rom" still differ and can be
  // counted.
  EXPECT_EQ(all.size(), 3000u);
  Cell last = marked(shown(28));
  EXPECT_EQ(last.row, 10);
  EXPECT_EQ(last.column, 16);
  EXPECT_EQ(path(), last.name.substr(0, 4) + "_a_long_name_for_paging.rom");
}

// The emulator's buffer is 64 bytes; a path that does not fit is refused
// rather than cut.
TEST_F(PickerTest, NeverOverrunsTheCallersBuffer) {
  make_file("a_name_of_thirty_characters.b");
  make_file("subdirectory/f.b");
  // The name has 29 characters and needs 30 bytes, so Enter is refused with a message and a bell,
  // and the picker stays open. Down then removes the message, although the single entry leaves it
  // nowhere to go.
  EXPECT_EQ(pick("*.b", {ENTER, DOWN, ESC}, 20), 2);
  EXPECT_EQ(trimmed(shown(1)[1]), "Naam te lang voor de invoer");
  EXPECT_EQ(screen_console.bells, 1);
  EXPECT_EQ(trimmed(shown(2)[1]), "");
  EXPECT_EQ(path(), "*.b");
  EXPECT_EQ(buffer[19], '#');

  // "subdirectory/" fits, its completion does not: the buffer is left alone,
  // the list still shown, and the choice refused.
  EXPECT_EQ(pick("subdirectory/", {ENTER, ESC}, 15), 2);
  EXPECT_EQ(path(), "subdirectory/");
  EXPECT_EQ(names_of(cells_of(shown(0))), std::set<std::string>{"f.b"});
  // The path has 16 characters, so 17 bytes hold it exactly with its terminating zero.
  EXPECT_EQ(pick("subdirectory/", {ENTER}, 17), 0);
  EXPECT_EQ(path(), "subdirectory/f.b");
}
