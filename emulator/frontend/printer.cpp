// Printer output.  An empty printer name meant DOS's printer device; here
// it is the print spooler `lp`, fed through a pipe when it is installed.
#include "emulator/frontend/printer.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosnames/dos_names.h"
#include "emulator/frontend/messages.h"
#include "emulator/pc/console.h"
#include "emulator/pc/program_name.h"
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

bool open_printer_output() {
    if (settings.printer_name[0] != '\0') {
        char resolved[4096];
        dos_resolve_name(settings.printer_name, resolved, sizeof resolved);
        settings.printer_stream = fopen(resolved, "w");
        if (!settings.printer_stream) return false;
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
    if (printer_is_pipe) pclose(settings.printer_stream);
    else if (fclose(settings.printer_stream) != 0) fprintf(stderr, "Printer output not fully written\n");
    settings.printer_stream = nullptr;
    printer_is_pipe = false;
}
