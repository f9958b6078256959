// filepick in a real terminal: a detached tmux session runs it in a scratch
// directory, keys go in with send-keys, the list is read back with
// capture-pane, and the printed path, exit status and terminal modes are
// checked once it has finished.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

static std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

static std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
    pclose(pipe);
  }
  return text;
}

static std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FilepickTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char name[] = "/tmp/filepick_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    directory = name;
    socket = "filepick_test_" + std::to_string(getpid());
    fs::create_directory(directory / "files");
    for (const char* file : {"one.rom", "two.rom", "notes.txt"}) std::ofstream(directory / "files" / file) << "x";
  }
  void TearDown() override {
    if (socket.empty()) return;
    tmux("kill-server");
    fs::remove_all(directory);
  }
  int tmux(const std::string& arguments) {
    return std::system(("tmux -L " + socket + " " + arguments + " >/dev/null 2>&1").c_str());
  }
  // Starts filepick with `arguments` in the directory of listed files; its
  // output, status and the terminal modes afterwards land beside it, and the
  // pane stays to show what filepick left on the terminal.
  void start(const std::string& arguments, const std::string& output = "../out.txt",
             const std::string& terminal_type = "") {
    // The shell's own trap keeps it alive through Ctrl-C; filepick, started
    // afresh, gets the default disposition back.
    std::string script = (terminal_type.empty() ? "" : "export TERM=" + terminal_type + "; ") +
                         "trap : INT; cd '" + directory.string() + "/files' && '" BIN_DIR "/filepick' " +
                         arguments + " >" + output +
                         " 2>../err.txt; echo $? >../status.tmp; stty -a >../stty.txt; mv ../status.tmp ../status.txt;"
                         " sleep 60";
    std::string quoted;
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    ASSERT_EQ(tmux("new-session -d -s pick -x 80 -y 25 '" + quoted + "'"), 0);
  }
  std::vector<std::string> screen() { return lines_of(output_of("tmux -L " + socket + " capture-pane -p -t pick")); }
  // Waits for the list: some row holding the ">" marker in column 1.
  std::vector<std::string> wait_for_list() {
    for (int tries = 0; tries < 200; tries++) {
      std::vector<std::string> rows = screen();
      for (const std::string& row : rows)
        if (!row.empty() && row[0] == '>') return rows;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "filepick did not show its list";
    return {};
  }
  // What filepick left on the terminal: `top` in the first rows, every other
  // row empty.  tmux may still be reading the last output, so it is polled.
  void expect_left_on_terminal(const std::vector<std::string>& top) {
    std::vector<std::string> rows;
    for (int tries = 0; tries < 40; tries++) {
      rows = screen();
      bool done = rows.size() >= top.size();
      for (size_t r = 0; done && r < rows.size(); r++) done = rows[r] == (r < top.size() ? top[r] : "");
      if (done) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string text;
    for (const std::string& row : rows) text += "|" + row + "\n";
    ADD_FAILURE() << "left on the terminal:\n" << text;
  }
  int wait_for_exit() {
    for (int tries = 0; tries < 200; tries++) {
      if (fs::exists(directory / "status.txt")) return std::stoi(read_file(directory / "status.txt"));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "filepick did not finish";
    return -1;
  }
  void expect_terminal_restored() {
    std::string modes = read_file(directory / "stty.txt");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  }
  static std::string name_at(const std::vector<std::string>& rows, int row) {
    std::string text = rows.at(row - 1).substr(1);
    return text.substr(0, text.find(' '));
  }

  fs::path directory;
  std::string socket;
};

TEST_F(FilepickTerminal, EnterPrintsTheHighlightedFile) {
  start("'*.ROM'");
  std::vector<std::string> rows = wait_for_list();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], "");   // no top line
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2][0], '>');
  EXPECT_EQ(rows[3][0], ' ');
  std::string second = name_at(rows, 4);
  EXPECT_TRUE(second == "one.rom" || second == "two.rom") << second;
  tmux("send-keys -t pick Down");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  rows = screen();
  EXPECT_EQ(rows.at(3)[0], '>');
  EXPECT_EQ(rows.at(2)[0], ' ');
  tmux("send-keys -t pick Enter");
  EXPECT_EQ(wait_for_exit(), 0);
  EXPECT_EQ(read_file(directory / "out.txt"), second + "\n");
  EXPECT_EQ(read_file(directory / "err.txt"), "");
  expect_terminal_restored();
  expect_left_on_terminal({});   // the list is cleared away
}

// A vt100 has no alternate screen to leave: the list is cleared away all the same.
TEST_F(FilepickTerminal, ATerminalWithoutAlternateScreenIsClearedToo) {
  start("'*.rom'", "../out.txt", "vt100");
  wait_for_list();
  tmux("send-keys -t pick Enter");
  EXPECT_EQ(wait_for_exit(), 0);
  expect_left_on_terminal({});
}

TEST_F(FilepickTerminal, WithoutArgumentEveryFileIsListed) {
  start("");
  std::vector<std::string> rows = wait_for_list();
  ASSERT_GE(rows.size(), 6u);
  std::string first = name_at(rows, 3);
  EXPECT_EQ(rows[5], "");
  tmux("send-keys -t pick End Enter");
  EXPECT_EQ(wait_for_exit(), 0);
  EXPECT_EQ(read_file(directory / "out.txt"), name_at(rows, 5) + "\n");
  EXPECT_NE(first, name_at(rows, 5));
}

TEST_F(FilepickTerminal, EscPrintsAnEmptyLine) {
  start("'*.rom'");
  wait_for_list();
  tmux("send-keys -t pick Escape");
  EXPECT_EQ(wait_for_exit(), 2);
  EXPECT_EQ(read_file(directory / "out.txt"), "\n");
  expect_terminal_restored();
}

TEST_F(FilepickTerminal, NoMatchSaysSo) {
  start("'TOOLS\\*.EXE'");
  EXPECT_EQ(wait_for_exit(), 1);
  EXPECT_EQ(read_file(directory / "out.txt"), "No files found\n");
  expect_terminal_restored();
  expect_left_on_terminal({"PATH = TOOLS/*.EXE"});   // as widened, with the directory's "/"
}

TEST_F(FilepickTerminal, AnAnswerThatCannotBeWrittenIsNoChoice) {
  start("'*.rom'", "/dev/full");
  wait_for_list();
  tmux("send-keys -t pick Enter");
  EXPECT_EQ(wait_for_exit(), 4);
  EXPECT_EQ(read_file(directory / "err.txt"), "filepick: the answer could not be written to the standard output: No space left on device\n");
}

TEST_F(FilepickTerminal, InterruptGivesTheTerminalBack) {
  start("'*.rom'");
  wait_for_list();
  tmux("send-keys -t pick C-c");
  EXPECT_EQ(wait_for_exit(), 130);
  EXPECT_EQ(read_file(directory / "out.txt"), "");
  expect_terminal_restored();
}
