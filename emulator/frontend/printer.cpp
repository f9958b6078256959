// Printer output.  An empty printer name meant DOS's printer device; here
// it is the print spooler `lp`, fed through a pipe when it is installed.
#include "emulator/frontend/printer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosnames/dos_names.h"
#include "emulator/frontend/messages.h"
#include "emulator/pc/console.h"
#include "emulator/pc/program_name.h"
#include "emulator/state/input_files.h"
#include "emulator/state/settings.h"

namespace {
bool printer_is_pipe = false;

bool spooler_installed() {
    const char* path = getenv("PATH");
    if (!path) return false;
    while (*path) {
        const char* colon = strchr(path, ':');
        size_t length = colon ? static_cast<size_t>(colon - path) : strlen(path);
        char candidate[4096];
        if (length == 0)
            snprintf(candidate, sizeof candidate, "./lp");
        else
            snprintf(candidate, sizeof candidate, "%.*s/lp", static_cast<int>(length), path);
        if (access(candidate, X_OK) == 0) return true;
        if (!colon) break;
        path = colon + 1;
    }
    return false;
}
}  // namespace

void printer_output_check() {
    if (!settings.printer_enabled || settings.printer_name[0] == '\0') return;
    char resolved[4096];
    dos_resolve_name(settings.printer_name, resolved, sizeof resolved);
    char conflict[8600];
    if (input_files_conflict(settings.printer_name, resolved, "printer output", true, conflict, sizeof conflict))
        fatal_error(1, "%s", conflict);
}

bool open_printer_output() {
    if (settings.printer_name[0] != '\0') {
        char resolved[4096];
        dos_resolve_name(settings.printer_name, resolved, sizeof resolved);
        // Checked before the file is emptied: -pVANDOR.INI, or -p naming a
        // program just loaded, would lose that input.
        printer_output_check();
        settings.printer_stream = fopen(resolved, "w");
        if (!settings.printer_stream)
            fatal_error(1, "Print file can't open\n" PROGRAM_NAME ": %s: %s\n", settings.printer_name, strerror(errno));
        input_files_note_stream(settings.printer_stream, "printer output", OUTPUT_STREAM);
        printer_is_pipe = false;
#if VANDOR_BUILD == 8
        console_printf("Printer = %s\r\n", settings.printer_name);
#else
        if (settings.verbose) console_printf("Printer = %s\r\n", settings.printer_name);
#endif
        return true;
    }
    // The command is fixed text; nothing of the user's reaches the shell.
    // A spooler that ends early must not take the emulator with it: the
    // failed write is reported instead of a SIGPIPE.
    if (spooler_installed()) {
        signal(SIGPIPE, SIG_IGN);
        settings.printer_stream = popen("lp", "w");
    }
    if (settings.printer_stream) {
        printer_is_pipe = true;
        console_printf("Printer = %s\r\n", "lp");
    } else {
        console_printf("Printer = %s\r\n", "lp (niet gevonden: printeruitvoer vervalt)");
        fprintf(stderr, PROGRAM_NAME ": no print spooler (lp) found; printer output is dropped\n");
    }
    return true;
}

void close_printer_output() {
    if (!settings.printer_stream) return;
    if (printer_is_pipe) {
        // The spooler's own failure (it exits non-zero, or stopped reading)
        // is the printout's failure.
        bool flushed = fflush(settings.printer_stream) == 0;
        int cause = errno;
        int status = pclose(settings.printer_stream);
        if (!flushed) {
            settings.output_failed = true;
            fprintf(stderr, PROGRAM_NAME ": printer output to lp not fully written: %s\n", strerror(cause));
        } else if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            settings.output_failed = true;
            if (status != -1 && WIFEXITED(status))
                fprintf(stderr, PROGRAM_NAME ": printer output: lp failed with status %d\n", WEXITSTATUS(status));
            else
                fprintf(stderr, PROGRAM_NAME ": printer output: lp did not finish\n");
        }
    } else {
        bool flushed = fflush(settings.printer_stream) == 0;
        int cause = errno;
        if (fclose(settings.printer_stream) != 0 && flushed) {
            flushed = false;
            cause = errno;
        }
        if (!flushed) {
            settings.output_failed = true;
            fprintf(stderr, "Printer output not fully written\n" PROGRAM_NAME ": %s: %s\n", settings.printer_name,
                    strerror(cause));
        }
    }
    settings.printer_stream = nullptr;
    printer_is_pipe = false;
}
