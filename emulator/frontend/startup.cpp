// Start-up and shut-down of the emulator program: the title box, the
// command line word by word (options, files to load, profile labels), the
// default profile, the debug file and printer output, then the run.
#include "emulator/frontend/startup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dosnames/dos_names.h"
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/frontend/atm_file.h"
#include "emulator/frontend/autostart.h"
#include "emulator/frontend/card_folder.h"
#include "emulator/frontend/disk_attach.h"
#include "emulator/frontend/machine_choice.h"
#include "emulator/frontend/messages.h"
#include "emulator/frontend/printer.h"
#include "emulator/frontend/profiles.h"
#include "emulator/frontend/session.h"
#include "emulator/frontend/tape_attach.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/debugger.h"
#include "emulator/monitor/monitor.h"
#include "emulator/monitor/save_state.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/script/script.h"
#include "emulator/state/input_files.h"
#include "emulator/state/settings.h"

namespace {
// Decides what other_word does with an existing file. LOAD_NONE and LOAD_EPROM have no loader
// there, so files are passed over in these modes.
enum LoadMode { LOAD_NONE, LOAD_BINARY, LOAD_HEX, LOAD_EPROM };

#if VANDOR_BUILD == 8
const char DEFAULT_PROFILE[] = "VANDOR8";
// The title of this build has ten lines, the last one blank, and row 10 is that blank line when
// the title starts at row 1. The other build has one line more and uses 11, so change the row
// together with title_lines.
constexpr int MESSAGE_ROW = 10;
#else
const char DEFAULT_PROFILE[] = "VANDOR9";
constexpr int MESSAGE_ROW = 11;
#endif

// Code page 437: the box-drawing characters of the title.
#define DH "\xCD"   // double horizontal
// Kept as a separate literal because a hex escape takes in every hex digit that follows: written
// as one string, the A of "ACORN" would become part of the escape.
#define DV "\xBA"   // double vertical
#define SH "\xC4"
#define SV "\xB3"
#define SH8 SH SH SH SH SH SH SH SH
#define DH6 DH DH DH DH DH DH
#define INDENT "                 "

// The rows of the box have 44 columns between the outer walls, for example blank, corner, 5 times
// 8 lines, corner, blank. A changed text must keep its width, or the right wall moves.
const char* const title_lines[] = {
    INDENT "\xC9" DH6 DH6 DH6 DH6 DH6 DH6 DH DH DH DH DH DH DH DH "\xBB\n",
    INDENT DV " \xDA" SH8 SH8 SH8 SH8 SH8 "\xBF " DV "\n",
#if VANDOR_BUILD == 8
    INDENT DV " " SV "   Vandor         version 0.8B\xE1         " SV " " DV "\n",
#else
    INDENT DV " " SV "   Vandor         version 0.9\xE1          " SV " " DV "\n",
    INDENT DV " " SV "         with R65C02 Processor          " SV " " DV "\n",
#endif
    INDENT DV " \xC0" SH8 SH8 SH8 SH8 SH8 "\xD9 " DV "\n",
    INDENT "\xCC" DH6 "\xCB  \xDA" SH8 SH8 SH8 "\xBF  \xCB" DH6 "\xB9\n",
    INDENT DV "ACORN " DV "  " SV "  Acorn Atom emulator   " SV "  " DV "ACORN " DV "\n",
    INDENT DV "ATOM  " DV "  " SV "  for the IBM PC screen " SV "  " DV "ATOM  " DV "\n",
    INDENT DV ">     " DV "  \xC0" SH8 SH8 SH8 "\xD9  " DV ">     " DV "\n",
    INDENT "\xC8" DH6 "\xCA" DH6 DH6 DH6 DH6 DH6 "\xCA" DH6 "\xBC\n",
    "    \n",
};

bool is_option(const char* word) {
    if (word[0] == '-') return true;
    // "/" began DOS options; on Linux it also begins an absolute path,
    // which is taken as a file when one of that name exists.
    return word[0] == '/' && !dos_file_exists(word);
}

// A file name after an option letter; the settings hold 63 characters.
bool copy_name(char* field, const char* name) {
    // 63 characters still fit with the NUL, 64 are refused. A refused name leaves the field as it
    // was.
    if (strlen(name) >= FILE_NAME_CHARS) {
        start_warning("File name too long (max %d characters): %s\n", FILE_NAME_CHARS - 1, name);
        return false;
    }
    snprintf(field, FILE_NAME_CHARS, "%s", name);
    return true;
}

// State carried from word to word, so an option acts only on the files after it. A later -b
// without a number keeps the last address: after -b3000, a plain -b still loads at 3000.
struct CommandLine {
    uint16_t binary_load_address = 0x2900;
    LoadMode load_mode = LOAD_NONE;
    int profiles_applied = 0;
};

void option(const char* word, CommandLine& line) {
    char letter = static_cast<char>(tolower(static_cast<unsigned char>(word[1])));
    // In a lone "-" the NUL is already at word[1]; the argument then points at it and not past the
    // end of the word.
    const char* argument = word[1] ? word + 2 : word + 1;
    unsigned number;
    switch (letter) {
    case 'b':
        // Only the low 16 bits are kept, so -b12900 gives 2900. Without a readable number the
        // address stays, but the mode still changes.
        if (sscanf(argument, "%x", &number) == 1) line.binary_load_address = static_cast<uint16_t>(number);
        line.load_mode = LOAD_BINARY;
        break;
    case 'd':
        settings.debug_file_requested = 1;
#if VANDOR_BUILD != 8
        // An earlier -d may have filled the field; emptying it makes open_debug_file skip the file
        // instead of opening the older name.
        if (!copy_name(settings.debug_file_name, argument)) settings.debug_file_name[0] = '\0';
#endif
        break;
    case 'i':
        line.load_mode = LOAD_HEX;
        break;
    case 'm':
#if VANDOR_BUILD == 8
        // Read again only after the whole line by open_debug_file, so -d and -m may come in either
        // order.
        settings.run_mode = 0;
#else
        settings.verbose = 1;
#endif
        break;
    case 'p':
        // An empty name is accepted too and still turns the printer on.
        if (copy_name(settings.printer_name, argument)) settings.printer_enabled = 1;
        break;
    case 'r':
        number = 0;   // -r alone selects bank 0
        sscanf(argument, "%x", &number);
        write_byte(0xBFFF, static_cast<uint8_t>(number));
        console_printf("Eprom selected : %d\r\n", static_cast<int>(number));
        line.load_mode = LOAD_EPROM;
        break;
    default:
        break;
    }
}

// A file the command line names must load whole: anything less ends the
// program before the run, after the loader's own screen message.
void command_line_load(bool loaded) {
    if (!loaded) fatal_error(1, PROGRAM_NAME ": %s\n", load_error);
}

void other_word(const char* word, CommandLine& line) {
    if (dos_file_exists(word)) {
        // An .atm file says where it goes itself, whatever -b or -i said.
        if (atm_name(word)) command_line_load(autostart_add(word, autostart.run_option));
        else if (line.load_mode == LOAD_BINARY) command_line_load(load_binary(word, line.binary_load_address));
        else if (line.load_mode == LOAD_HEX) command_line_load(load_intel_hex(word));
        else fatal_error(1, PROGRAM_NAME ": %s: not loaded: -b or -i must come before the file\n", word);
        return;
    }
    if (!profile_label_exists(word)) {
        char resolved[4096];
        dos_resolve_name(word, resolved, sizeof resolved);
        struct stat info;
        if (stat(resolved, &info) == 0 && S_ISDIR(info.st_mode))
            fatal_error(1, PROGRAM_NAME ": %s: Is a directory\n", word);
        host_error("%s: no such file, and no such label in VANDOR.INI\n", word);
    }
    if (load_profile(word) == 1) line.profiles_applied++;
    else console_printf("File/Label '%s' not found\r\n", word);
}

// The model is settled before the first byte is loaded: the option, else
// the MACHINE keys of the profiles this command line will apply (the
// default profile when it names none), else the host's default.
void settle_machine(int argc, char** argv) {
    bool found = false, labelled = false;
    MachineModel model = MACHINE_CLASSIC;
    for (int i = 1; i < argc; i++) {
        if (is_option(argv[i]) || dos_file_exists(argv[i]) || !profile_label_exists(argv[i])) continue;
        labelled = true;
        if (profile_machine_model(argv[i], &model)) found = true;
    }
    if (!labelled && profile_machine_model(DEFAULT_PROFILE, &model)) found = true;
    machine_choice_settle(found, model, host_kind == HOST_WINDOW);
}

void open_debug_file() {
#if VANDOR_BUILD == 8
    if (!settings.debug_file_requested || settings.run_mode != 0) return;
    const char* shown = "xray.xxx";
    const char* resolved = shown;
#else
    if (!settings.debug_file_requested || settings.debug_file_name[0] == '\0') return;
    const char* shown = settings.debug_file_name;
    char resolved[4096];
    dos_resolve_name(settings.debug_file_name, resolved, sizeof resolved);
#endif
    char conflict[8600];
    if (input_files_conflict(shown, resolved, "debug file", true, conflict, sizeof conflict))
        fatal_error(1, "%s", conflict);
    settings.debug_file = fopen(resolved, "w");
    if (!settings.debug_file) fatal_error(1, "Debug file can't open\n" PROGRAM_NAME ": %s: %s\n", shown, strerror(errno));
    input_files_note_stream(settings.debug_file, "debug file", OUTPUT_STREAM);
#if VANDOR_BUILD != 8
    console_printf("Debug file = %s\r\n", settings.debug_file_name);
#endif
}
}  // namespace

int emulator_session(int argc, char** argv) {
    console_clear();
    for (const char* line : title_lines) screen_error("%s", line);
    pc_wait_ms(1000);
    console_window(1, 1, PC_TEXT_COLUMNS, PC_TEXT_ROWS);
    console_goto(1, MESSAGE_ROW);

    settle_machine(argc, argv);
    memory_load_byte(0xFFFC, 0x00);
    memory_load_byte(0xFFFD, 0x00);
    write_byte(0xBFFF, 0x07);

    CommandLine line;
    for (int i = 1; i < argc; i++) {
        if (is_option(argv[i])) option(argv[i], line);
        else other_word(argv[i], line);
    }
    if (line.profiles_applied == 0 && load_profile(DEFAULT_PROFILE) == 0)
        console_printf("Label '%s' not found\r\n", DEFAULT_PROFILE);
    disk_attach_options();
    tape_attach_options();
    card_folder_apply();

    printer_output_check();   // before the debug file is made
    open_debug_file();
    if (settings.printer_enabled && !open_printer_output()) fatal_error(1, "Print file can't open\n");

    if (show_load_messages()) {
        console_puts("\r\n\nPress any key to continue");
        bios_wait_key();
    }
#if VANDOR_BUILD == 8
    // The 0.8B build is organised around its monitor, which shows a state
    // of --load-state already; a run takes it over at its first instruction,
    // after the run's own set-up of the screens.
    reset_cpu();
    if (!settings.run_mode) state_apply_staged();
    if (settings.run_mode) {
        run_fast();
        // A breakpoint stopped the run: its monitor comes, as after g.
        if (debugger_report_stop()) maintenance_monitor();
    } else {
        maintenance_monitor();
    }
#else
    run_emulation();
#endif

    emulator_shutdown();
    console_goto(1, 24);
    if (host_kind == HOST_SCRIPT) script_finish();
    return settings.output_failed ? 1 : 0;
}
