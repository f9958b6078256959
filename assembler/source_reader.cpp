// plex line reader: one read buffer per open file, carriage returns
// dropped, Ctrl-Z ends the file, lines of at most 256 bytes.  A last line
// without a line feed is still a line.
#include "assembler/plex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct LineReader {
    int fd;
    char* buffer;
    int size;
    int fill;
    int pos;
    int at_end;
};

LineReader* reader_open(const char* name)
{
    int fd = open(name, O_RDONLY);
    if (fd < 0) return nullptr;
    // A directory opens for reading on Linux but holds no lines: it is not a source.
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    LineReader* r = static_cast<LineReader*>(calloc(1, sizeof(LineReader)));
    if (!r) fatal(2, "plex: Cannot malloc for read buffer");
    r->fd = fd;
    r->size = opt.read_buffer_size > 0 ? opt.read_buffer_size : 2048;
    return r;
}

static int refill(LineReader* r)
{
    if (r->at_end) return 0;
    if (!r->buffer) {
        r->buffer = static_cast<char*>(malloc(static_cast<size_t>(r->size)));
        if (!r->buffer) fatal(2, "plex: Cannot malloc for read buffer");
    }
    ssize_t n = read(r->fd, r->buffer, static_cast<size_t>(r->size));
    if (n <= 0) {
        r->at_end = 1;
        return 0;
    }
    r->fill = static_cast<int>(n);
    r->pos = 0;
    return 1;
}

static void line_too_long(char* line, int n)
{
    line[n] = 0;
    printf("plex: Line too long in input file. (actual line follows):\n%s\n", line);
    fatal(4, nullptr);
}

// line must hold MAX_LINE + 2 bytes; it ends in a line feed unless it is
// the file's last line and had none.
int reader_next(LineReader* r, char* line)
{
    int n = 0;
    for (;;) {
        if (r->pos >= r->fill && !refill(r)) break;
        char* p = r->buffer + r->pos;
        char* end = r->buffer + r->fill;
        // Up to the next line feed in one search; the bytes before it are
        // copied whole unless a carriage return or a Ctrl-Z is among them.
        char* feed = static_cast<char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        char* stop = feed ? feed + 1 : end;
        size_t span = static_cast<size_t>(stop - p);
        if (!memchr(p, '\r', span) && !memchr(p, 0x1A, span)) {
            // A line too long is left to the byte-wise copy below, which
            // reports it with the same bytes read.
            if (n + static_cast<int>(span) <= MAX_LINE) {
                memcpy(line + n, p, span);
                n += static_cast<int>(span);
                if (feed) {
                    r->pos = static_cast<int>(stop - r->buffer);
                    line[n] = 0;
                    return 1;
                }
                r->pos = r->fill;
                continue;
            }
        }
        while (p < end) {
            char c = *p++;
            if (c == '\r') continue;
            if (c == 0x1A) {
                r->at_end = 1;
                r->pos = r->fill;
                goto done;
            }
            if (n >= MAX_LINE) line_too_long(line, n);
            line[n++] = c;
            if (c == '\n') {
                r->pos = static_cast<int>(p - r->buffer);
                line[n] = 0;
                return 1;
            }
        }
        r->pos = r->fill;
    }
done:
    line[n] = 0;
    return n > 0;
}

void reader_close(LineReader* r)
{
    if (!r) return;
    close(r->fd);
    free(r->buffer);
    free(r);
}
