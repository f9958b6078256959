// The texts of vandor --help and --version, one per build: vandor (R65C02)
// and vandor8 (NMOS 6502, which starts in run or maintenance mode).
#include "emulator/frontend/usage.h"

#include <cstdio>
#include <cstring>

namespace {
#if VANDOR_BUILD == 8
// Answers --help and --version with fixed texts on the standard output. answer_usage_request looks
// through the words and prints for the first match, through print_help when it is --help. The
// build number picks the version line, the program and profile names, the letter options and the
// key list; the rest of the text is shared and has those names filled in by printf. main asks here
// before it reads its own options, so a request is answered even when other words on the line are
// wrong.
const char VERSION_TEXT[] = "vandor8 version 0.8B: Acorn Atom emulator with an NMOS 6502 processor\n";
const char PROGRAM[] = "vandor8";
// Only the name shown in the help. The profile applied is the DEFAULT_PROFILE of startup.cpp, so
// the two must be changed together, in both builds.
const char DEFAULT_PROFILE[] = "VANDOR8";
// Both lines belong together: -d only notes the request, and open_debug_file acts on it only when
// run_mode is 0, which -m sets. The file name is fixed here, so -d takes no argument.
const char BUILD_OPTIONS[] =
    "  -d          with -m: trace lines go to the file xray.xxx\n"
    "  -m          maintenance mode: load messages, a pause, then the monitor\n";
#else
// Ends in its own newline, because --version prints it alone and the help prints it as a line of
// its own.
const char VERSION_TEXT[] = "vandor version 0.9: Acorn Atom emulator with an R65C02 processor\n";
const char PROGRAM[] = "vandor";
const char DEFAULT_PROFILE[] = "VANDOR9";
// The name must follow -d directly. A bare -d leaves the name empty, and open_debug_file then
// returns without opening a file. Here -m sets settings.verbose, not the run mode.
const char BUILD_OPTIONS[] =
    "  -d<file>    trace lines go to this file (debug mode: F5, monitor x)\n"
    "  -m          load messages and a pause before the run\n";
#endif

// After the emulator's own text: its keys and the script's commands.
#if VANDOR_BUILD == 8
const char KEYS_TEXT[] =
    "\nKeys (debug mode: F1 lists them):\n"
    "  F1  the keys of the mode     F2  File I/O menu (disks, programs, quit)\n"
    "  F3  Atom screen or 80 columns\n"
    "  F5  trace  F6  break mode  F7  xray (debug) mode  F8  step mode\n"
    "  F9  BREAK (reset)            Ctrl-F9  reset through FFFC\n";
#else
// Printed as an argument of "%s", unlike the text below, so a per cent sign could stand here
// undoubled.
const char KEYS_TEXT[] =
    "\nKeys:\n"
    "  F1  help screen              F2  File I/O menu (disks, programs, quit)\n"
    "  F3  Atom screen or 80 columns\n"
    "  F4  stop or go on while trace lines are written\n"
    "  F5  debug mode on or off     F6  maintenance monitor\n"
    "  F9  BREAK (alternate boot address)  Ctrl-F9  reset through FFFC\n";
#endif
const char WINDOW_AND_SCRIPT_TEXT[] =
    "  In the window: F10 typing or direct keys, F11 full screen, F12 paced or\n"
    "  unpaced, Ctrl-F12 save state to vandor.state, Ctrl-Shift-F12 load it,\n"
    "  Shift-Insert types the clipboard.  Atom keys: Insert/Tab COPY, Alt REPT,\n"
    "  Caps Lock LOCK, arrows the cursor keys, Backspace/Delete DELETE.\n"
    "\nScript commands (--script=FILE, one a line, # comments):\n"
    "  wait N                 execute N instructions\n"
    "  press KEY, release KEY, key KEY   a key down, up, or pressed and released\n"
    "  type TEXT              type the rest of the line (\\r Enter, \\\\ backslash)\n"
    "  hold N, gap N          instructions a key is held, and after a release\n"
    "  text FILE, atom FILE   the PC text screen, the Atom screen as text\n"
    "  shot FILE              a PNG of the screen\n"
    "  frames N               run to the N-th fall of the 6847's field sync\n"
    "  sound FILE             the speaker since the start or the last sound, as WAV\n"
    "  mem START LEN FILE     memory as the processor sees it (hexadecimal)\n"
    "  symbols FILE           load a plex symbol file\n"
    "  break ADDR [COND] [#N], watch r|w|rw ADDR[-END] [COND] [#N], clear [N]\n"
    "  until break|pc ADDR|text \"TEXT\"|mem COND LIMIT   run until it, at most LIMIT\n"
    "  regs FILE [START LEN]...   registers and memory as JSON\n"
    "  save-state FILE, load-state FILE\n"
    "  quit                   end the run\n"
    "Exit status: 0 the run ended, 1 a start-up fault or a headless wait for a key,\n"
    "2 a fault in the command line or the script, 3 an until that was not met.\n"
    "Profiles: ./VANDOR.INI, else $XDG_CONFIG_HOME/vandor/VANDOR.INI (~/.config),\n"
    "else the installed share/vandor/VANDOR.INI.\n"
    "Manual: man %s; headless runs: docs/headless.md.\n";

// Prints the parts in reading order: usage line, version, "--" options, letter options, file
// rules, keys, then window and script. The parts that differ between the builds come from the
// constants above, so a new option common to both is added once, here.
void print_help() {
    printf("usage: %s [--options] [options, files and profile labels]\n\n", PROGRAM);
    printf("%s", VERSION_TEXT);
    // Passed as the format with no arguments, so a literal per cent sign in this block must be
    // doubled. Descriptions start after 18 characters where the option's name leaves room, and the
    // continuation lines are indented to match.
    printf("\n"
           "Options of this port (anywhere on the line):\n"
           "  --script=FILE   run headless, driven by the script FILE\n"
           "  --headless      run without a window even where a display is available\n"
           "  --type=FILE     type the file into the Atom once it waits at its prompt\n"
           "  --speed=N       run at N times the speed of a 1 MHz Atom (0-1000, 0: as fast\n"
           "                  as the host allows); default 1 in the window, 0 headless\n"
           "  --scale=N       window size: N times 640 x 480 (default: the largest that fits)\n"
           "  --full-screen   start with the window full screen\n"
           "  --machine=M     atom: behave as a real Acorn Atom (cycle timing, field sync,\n"
           "                  speaker, 6522 VIA, ROM protection); classic: as this emulator\n"
           "                  always has.  Default: atom in the window, classic headless\n"
           "                  (the profile key MACHINE = ATOM or CLASSIC also chooses)\n"
           "  --seed=N        atom model: the power-on RAM pattern (default 1 headless,\n"
           "                  random in the window)\n"
           "  --run           start the .atm programs of the command line after the boot\n"
           "  --disk0=FILE    bind an Atom disk image to drive 0 (--disk1: drive 1);\n"
           "                  --disk0-ro=FILE, --disk1-ro=FILE bind it read-only\n"
           "  --mmc=DIR       the AtoMMC2 SD-card interface at B400 with the folder as its card\n"
           "  --tape=FILE     a UEF or CSW tape image for the kernel's LOAD, *RUN and *CAT\n"
           "  --tape-save=FILE  SAVE records there (a CSW image for a .csw name, else UEF)\n"
           "  --fast-tape     the kernel's tape routines read and write the image at once\n"
           "                  (the atom model plays the signal at 300 baud without it;\n"
           "                  the classic model has no signal: on whenever a tape is named)\n"
           "  --symbols=FILE  load a plex symbol file (-s) for the monitor's labels\n"
           "  --load-state=FILE  start from a save state (monitor vs, Ctrl-F12 in the window)\n"
           "  --help          this text\n"
           "  --version       the version\n"
           "\n"
           "The other words are taken from left to right.  Options begin with - or /,\n"
           "the argument follows the letter directly:\n"
           "  -b<hex>     files after it are memory images loaded at this address (2900)\n"
           "  -i          files after it are Intel hex files\n"
           "  -r<hex>     select EPROM bank n AND 7 for loads into A000-AFFF; a file\n"
           "              after it needs a -b or -i of its own (-bA000)\n"
           "  -p[file]    printer output to the file, or without one to the spooler lp\n");
    // Follows the last letter option of the block above without a blank line, so that both read as
    // one list; its descriptions therefore start after 14 characters, as those of -b, -i, -r and
    // -p do.
    printf("%s", BUILD_OPTIONS);
    // The [%s] takes DEFAULT_PROFILE, so the R65C02 build prints [VANDOR9] and the other
    // [VANDOR8].
    printf("A file whose name ends in .atm is an Atom program file: it is loaded where\n"
           "its header says once the Atom has booted (a BASIC program with its pointers\n"
           "set, so that RUN works).  Any other existing file is loaded as the last -b or\n"
           "-i says, and is an error without one; any other word is the\n"
           "label of a profile in VANDOR.INI in the current directory.  When no profile\n"
           "is named, [%s] is applied.  In the emulator F1 shows the keys.\n"
           "The user's guide is docs/vandor.md.\n",
           DEFAULT_PROFILE);
    printf("%s", KEYS_TEXT);
    printf(WINDOW_AND_SCRIPT_TEXT, PROGRAM);
}
}  // namespace

// The result is an exit status or "go on": main returns at once for 0 or more and carries on for
// -1. Starting at 1 leaves out the program's own name, so a line without further words gives -1.
int answer_usage_request(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        // Whole words are compared, so --help=x is no request and is left to main. The first match
        // in line order wins: "--version --help" prints the version alone.
        if (strcmp(argv[i], "--help") == 0) {
            print_help();
            return 0;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("%s", VERSION_TEXT);
            return 0;
        }
    }
    return -1;
}
