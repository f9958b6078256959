// placeholder until the real one lands: console output goes to stdout.
#include <cstdarg>
#include <cstdio>

#include "emulator/pc/console.h"

void console_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}
