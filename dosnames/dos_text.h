// Text files as DOS programs wrote them and DOS's text mode read them: a
// line ends in LF or CR LF, and Ctrl-Z ends the file.
#pragma once
#include <cstdio>

// Reads one line without its line end; a last line without one counts.
// At most `keep` characters are stored in `line`, which holds keep + 1,
// with a NUL after them; the rest of a longer line is read and dropped, so
// that a line of any length takes no memory.  Answers how many characters
// were stored, -1 at the end of the file.
int dos_read_line(FILE* file, char* line, int keep);
