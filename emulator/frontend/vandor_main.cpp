// The program vandor (and vandor8): this port's own "--" options, then the
// window, or a headless run with a script or without any keyboard.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "emulator/cpu/run_budget.h"
#include "emulator/frontend/autostart.h"
#include "emulator/frontend/card_folder.h"
#include "emulator/frontend/disk_attach.h"
#include "emulator/frontend/machine_choice.h"
#include "emulator/frontend/signals.h"
#include "emulator/frontend/startup.h"
#include "emulator/frontend/tape_attach.h"
#include "emulator/frontend/usage.h"
#include "emulator/monitor/debugger.h"
#include "emulator/monitor/save_state.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/typing.h"
#include "emulator/pc/window.h"
#include "emulator/script/script.h"

namespace {
// Reads the "--" options, prepares what they ask for and starts the session under one of three
// hosts: a script, the window, or neither. main keeps the "--" words to itself and hands the
// others, in their order, to emulator_session or window_run. A fault found in the options, the
// typed file or the script ends the program with status 2 before the session starts; number_option
// does so itself through exit. The speed and host_kind are set before the session begins, because
// its start-up already reads host_kind.
bool number_option(const char* word, const char* name, unsigned& value, unsigned lowest = 1) {
    size_t length = strlen(name);
    if (strncmp(word, name, length) != 0) return false;
    char* end;
    unsigned long number = strtoul(word + length, &end, 10);
    // An empty value, trailing characters and numbers out of range are all refused: "--speed=10x"
    // stops at the x, and "-1" wraps to a huge unsigned value above 1000. --speed passes 0 as its
    // lowest, so 0 is accepted there, while --scale=0 is refused.
    if (word[length] == '\0' || *end != '\0' || number < lowest || number > 1000) {
        fprintf(stderr, PROGRAM_NAME ": %s needs a number from %u to 1000\n", word, lowest);
        exit(2);
    }
    value = static_cast<unsigned>(number);
    return true;
}

// --type=FILE: the whole file, queued to be typed once the Atom scans its
// keyboard.
// A pipe or a terminal may be typed from (--type=/dev/stdin): reading a
// stream is this option's job.  The text is held whole, at most 1 MB of it,
// so /dev/zero ends with a message instead of taking the memory.
constexpr size_t TYPED_MOST_BYTES = 1 << 20;

// Queues nothing unless the whole file was read: each failure prints its cause and returns false,
// and main then ends with status 2.
bool queue_typed_file(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, PROGRAM_NAME ": cannot read %s: %s\n", path, strerror(errno));
        return false;
    }
    struct stat info;
    // On Linux fopen opens a directory for reading without complaint, so it is caught here and
    // given the usual message.
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        fprintf(stderr, PROGRAM_NAME ": cannot read %s: %s\n", path, strerror(EISDIR));
        fclose(file);
        return false;
    }
    std::vector<char> text;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        text.insert(text.end(), block, block + got);
        // Tested after each block, so the text held never passes the limit by more than one block
        // of 4096 bytes. A file of exactly 1048576 bytes is still accepted.
        if (text.size() > TYPED_MOST_BYTES) {
            fprintf(stderr, PROGRAM_NAME ": %s is too long to type (at most %zu bytes)\n", path, TYPED_MOST_BYTES);
            fclose(file);
            return false;
        }
    }
    // The error flag and errno are both taken before fclose, which ends the stream and may change
    // errno.
    const bool failed = ferror(file);
    const int error = errno;
    fclose(file);
    if (failed) {
        fprintf(stderr, PROGRAM_NAME ": cannot read %s: %s\n", path, strerror(error));
        return false;
    }
    typing_queue_text(text.data(), text.size());
    return true;
}

// "--speed 10" or "--script" alone: the option is known, its value missing.
const char* value_form(const char* word) {
    static const char* const forms[] = {"--script=FILE", "--type=FILE", "--speed=N", "--scale=N", "--machine=MODEL",
                                        "--seed=N", "--symbols=FILE",
                                        "--load-state=FILE"};
    for (const char* form : forms) {
        // The length of the name without its '='. For "--speed=N" it is 7, so "--speed" matches
        // because the word ends there, and "--speeds" does not. A lone "=" after the name matches
        // too, which is how "--script=" gets this hint: main's own test wants at least one
        // character after the '='.
        size_t name = strchr(form, '=') - form;
        if (strncmp(word, form, name) == 0 && (word[name] == '\0' || strcmp(word + name, "=") == 0)) return form;
    }
    return nullptr;
}

// A variable that is set but empty counts as no display. Nothing is opened here; only the
// environment is looked at.
bool display_available() {
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
}  // namespace

int main(int argc, char** argv) {
    // Comes before all else because new threads inherit the signal mask of the thread that starts
    // them.
    install_signal_handling();
    if (int status = answer_usage_request(argc, argv); status >= 0) return status;
    // Words for the emulator's own command line: everything but "--" options.
    std::vector<char*> words{argv[0]};
    const char* script_path = nullptr;
    const char* typed_path = nullptr;
    unsigned scale = 0;   // 0: the largest that fits the display
    unsigned speed = 0;
    bool speed_given = false;   // else 1 (a real Atom) in the window, unpaced headless
    bool headless = false, full_screen = false;
    for (int i = 1; i < argc; i++) {
        const char* word = argv[i];
        if (strncmp(word, "--", 2) != 0) {
            words.push_back(argv[i]);
        } else if (strncmp(word, "--script=", 9) == 0 && word[9] != '\0') {
            // Points into argv, which lasts as long as the program, so no copy is needed. When an
            // option is repeated, the last one counts.
            script_path = word + 9;
        } else if (strncmp(word, "--type=", 7) == 0 && word[7] != '\0') {
            typed_path = word + 7;
        } else if (number_option(word, "--speed=", speed, 0)) {
            speed_given = true;
        } else if (number_option(word, "--scale=", scale)) {
        } else if (machine_choice_option(word)) {
        } else if (disk_option(word) || card_folder_option(word) || tape_option(word)) {
        } else if (strcmp(word, "--run") == 0) {
            autostart.run_option = true;
        } else if (strncmp(word, "--symbols=", 10) == 0 && word[10] != '\0') {
            char error[300];
            // Loaded at once, in the order of the line, so a bad symbol file ends the program
            // before later options are looked at.
            if (!symbols_load(word + 10, error, sizeof error)) {
                fprintf(stderr, PROGRAM_NAME ": %s\n", error);
                return 2;
            }
        } else if (strncmp(word, "--load-state=", 13) == 0 && word[13] != '\0') {
            // Checked now, taken over before the first instruction of the run.
            char error[300];
            if (!state_stage(word + 13, error, sizeof error)) {
                fprintf(stderr, PROGRAM_NAME ": %s\n", error);
                return 2;
            }
            debugger_take_staged_state();
        } else if (strcmp(word, "--headless") == 0) {
            headless = true;
        } else if (strcmp(word, "--full-screen") == 0) {
            full_screen = true;
        } else if (const char* form = value_form(word)) {
            fprintf(stderr, PROGRAM_NAME ": %s takes its value after an '=', as in %s\n", word, form);
            return 2;
        } else {
            fprintf(stderr,
                    PROGRAM_NAME ": unknown option %s\n"
                    "usage: " PROGRAM_NAME " [--script=FILE] [--type=FILE] [--headless] [--run] [--disk0=FILE] "
                    "[--disk1=FILE] [--mmc=DIR] [--tape=FILE] [--tape-save=FILE] [--fast-tape] [--speed=N] [--scale=N] [--full-screen] [--machine=atom|classic] [--seed=N] "
                    "[--symbols=FILE] [--load-state=FILE] "
                    "[options, files and profile labels]\n",
                    word);
            return 2;
        }
    }
    // Closes the list with a null as argv has it; the count on the next line leaves it out.
    // "vandor -i a.hex" gives three words and a count of 3.
    words.push_back(nullptr);
    int word_count = static_cast<int>(words.size()) - 1;

    if (typed_path && !queue_typed_file(typed_path)) return 2;
    // A script or --headless rules out the window even where a display exists.
    const bool window = !script_path && !headless && display_available();
    // speed_given tells --speed=0 from no option at all: the first runs unpaced in the window too,
    // the second gives 1 there and 0 headless.
    set_emulation_speed(speed_given ? speed : window ? 1 : 0);
    if (script_path) {
        // The whole script is checked before the session starts, so a mistake on its last line is
        // reported before anything has run.
        if (!load_script(script_path)) return 2;
        host_kind = HOST_SCRIPT;
        pc_skip_waits.store(true);
        return emulator_session(word_count, words.data());
    }
    if (window) {
        host_kind = HOST_WINDOW;
        return window_run(word_count, words.data(), static_cast<int>(scale), full_screen);
    }
    // Said only when the window is missing for want of a display; with --headless it was the
    // user's choice.
    if (!headless)
        fprintf(stderr, PROGRAM_NAME ": no display ($DISPLAY, $WAYLAND_DISPLAY): running without window and "
                        "keyboard; --script=FILE drives a headless run\n");
    host_kind = HOST_MEMORY;
    return emulator_session(word_count, words.data());
}
