/*
 * Takes lines from a stream byte by byte, keeping nothing between calls but the file position.
 */
#include "dosnames/dos_text.h"

int dos_read_line(FILE* file, char* line, int keep) {
    int count = 0;
    bool any = false;
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == 0x1A) {
            fseek(file, 0, SEEK_END);   // nothing after it is read
            break;
        }
        // Set before the LF test, so that a blank line answers 0, not -1.
        any = true;
        if (c == '\n') break;
        if (count < keep) line[count++] = static_cast<char>(c);
    }
    if (count > 0 && line[count - 1] == '\r') --count;
    line[count] = '\0';
    return any ? count : -1;
}
