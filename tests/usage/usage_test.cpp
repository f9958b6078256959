// --help and --version of vandor, vandor8 and filepick: they answer on the
// standard output with status 0 and start nothing, and the help names every
// option the program takes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {
struct Answer {
    std::string text;
    int status;
};

Answer run(const std::string& command, bool errors = false) {   // errors: read the standard error instead
    Answer answer{"", -1};
    // No display and no script: a program that did start would run headless
    // and never end, so the test would time out rather than pass.
    std::string line = "DISPLAY= WAYLAND_DISPLAY= '" BIN_DIR "/" + command +
                       (errors ? " </dev/null 2>&1 >/dev/null" : " </dev/null 2>/dev/null");
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char chunk[4096];
        while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) answer.text.append(chunk, n);
        int status = pclose(pipe);
        answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return answer;
}

TEST(Usage, HelpListsEveryOption) {
    struct Case {
        const char* command;
        std::vector<const char*> options;
    };
    const Case cases[] = {
        {"vandor' --help",
         {"--script=FILE", "--headless", "--speed=N", "--scale=N", "--full-screen", "--help", "--version", "-b<hex>",
          "-i ", "-r<hex>", "-p[file]", "-d<file>", "-m ", "[VANDOR9]", "docs/vandor.md"}},
        {"vandor8' --help",
         {"--script=FILE", "--headless", "--speed=N", "--scale=N", "--full-screen", "-b<hex>", "-i ", "-r<hex>",
          "-p[file]", "xray.xxx", "maintenance mode", "[VANDOR8]"}},
        {"filepick' --help", {"usage: filepick [pattern]", "--help", "--version", "docs/filepick.md"}},
        // The keys and every script command after the emulator's own text.
        {"vandor' --help", {"F1", "F2", "F3", "F4", "F5", "F6", "F9", "Ctrl-F9", "F10", "F11", "F12", "Ctrl-F12",
                            "Shift-Insert", "wait N", "press KEY", "release KEY", "key KEY", "type TEXT", "hold N",
                            "gap N", "text FILE", "atom FILE", "shot FILE", "mem START LEN FILE", "symbols FILE",
                            "break ADDR", "watch r|w|rw", "clear [N]", "until break", "regs FILE", "save-state FILE",
                            "load-state FILE", "quit", "man vandor"}},
        {"vandor8' --help", {"F5  trace", "F8  step mode", "wait N", "until break", "man vandor8"}},
        // plex: the usage it always printed, then the options added since.
        {"plex' --help", {"plex -<nn> [-options] src_file", "-x<xx>     Enable extended", "-k[file]", "-n ",
                          "-u ", "-v ", "-y ", "-z ", "PLEXOPTS", "PLEXTABS", "man plex"}},
    };
    for (const Case& c : cases) {
        Answer answer = run(c.command);
        EXPECT_EQ(answer.status, 0) << c.command;
        for (const char* option : c.options)
            EXPECT_NE(answer.text.find(option), std::string::npos) << c.command << " lacks " << option;
    }
}

// Every script command of the headless guide's table is in --help, so the
// two cannot drift apart.
TEST(Usage, HelpNamesEveryScriptCommandOfTheGuide) {
    std::ifstream guide(SOURCE_DIR "/docs/headless.md");
    ASSERT_TRUE(guide) << "docs/headless.md";
    std::string line;
    bool in_table = false;
    int commands = 0;
    const std::string help = run("vandor' --help").text;
    while (std::getline(guide, line)) {
        if (line.rfind("## ", 0) == 0) in_table = line == "## Scripts";
        if (!in_table || line.rfind("| `", 0) != 0) continue;
        // Each `command ...` of the row's first cell.
        const std::string cell = line.substr(0, line.find(" | "));
        for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', cell.find('`', at + 1) + 1)) {
            const std::string word = cell.substr(at + 1, cell.find_first_of(" `", at + 1) - at - 1);
            const bool named = help.find(" " + word + " ") != std::string::npos ||
                               help.find(" " + word + "\n") != std::string::npos ||
                               help.find(" " + word + ",") != std::string::npos;
            EXPECT_TRUE(named) << "--help lacks the script command " << word;
            commands++;
        }
    }
    EXPECT_GT(commands, 20);
}

TEST(Usage, PortOptionsWithoutTheirValueSayTheForm) {
    struct Case { const char* command; const char* message; };
    const Case cases[] = {
        {"vandor' --speed 10", "vandor: --speed takes its value after an '=', as in --speed=N\n"},
        {"vandor' --script=", "vandor: --script= takes its value after an '=', as in --script=FILE\n"},
        {"vandor8' --scale", "vandor8: --scale takes its value after an '=', as in --scale=N\n"},
        {"vandor' --speedy", "vandor: unknown option --speedy\nusage: vandor ["},
        {"vandor8' --speedy", "vandor8: unknown option --speedy\nusage: vandor8 ["},
    };
    for (const Case& c : cases) {
        Answer answer = run(c.command, true);
        EXPECT_EQ(answer.status, 2) << c.command;
        EXPECT_EQ(answer.text.rfind(c.message, 0), 0u) << c.command << ": " << answer.text;
    }
}

TEST(Usage, VersionNamesTheBuild) {
    EXPECT_EQ(run("vandor' --version").text, "vandor version 0.9: Acorn Atom emulator with an R65C02 processor\n");
    EXPECT_EQ(run("vandor8' --version").text,
              "vandor8 version 0.8B: Acorn Atom emulator with an NMOS 6502 processor\n");
    Answer filepick = run("filepick' --version");
    EXPECT_EQ(filepick.status, 0);
    EXPECT_EQ(filepick.text.rfind("filepick version 0.9", 0), 0u);
    // Anywhere on vandor's line, as its other "--" options are.
    EXPECT_EQ(run("vandor' -m GAMES --version").status, 0);
}
}  // namespace
