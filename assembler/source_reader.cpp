// plex line reader: one read buffer per open file, carriage returns
// dropped, Ctrl-Z ends the file, lines of at most 256 bytes.  A last line
// without a line feed is still a line.  Only regular files are read; a
// source from a pipe is read by the caller once and served from memory.
#include "assembler/plex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct LineReader {
    int fd;                   // -1 for a text kept in memory
    char* buffer;
    int size;
    int fill;
    int pos;
    int at_end;
    struct stat info;         // the file's identity, for the output checks
    int plain_end;            // the buffer holds no carriage return, Ctrl-Z or NUL before this
    int line_plain;           // the last line came from before plain_end
};

int reader_not_regular;

LineReader* reader_open(const char* name)
{
    reader_not_regular = 0;
    // Non-blocking, so that a FIFO with no writer is refused rather than waited for.
    int fd = open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    // A directory, a device or a FIFO holds no source to read twice (and
    // /dev/zero no end): only regular files are read.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        reader_not_regular = 1;
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    LineReader* r = static_cast<LineReader*>(calloc(1, sizeof(LineReader)));
    if (!r) fatal(2, "plex: Cannot malloc for read buffer");
    r->fd = fd;
    r->size = opt.read_buffer_size > 0 ? opt.read_buffer_size : 2048;
    r->info = info;
    return r;
}

LineReader* reader_open_memory(const char* text, size_t size, const struct stat* info)
{
    LineReader* r = static_cast<LineReader*>(calloc(1, sizeof(LineReader)));
    if (!r) fatal(2, "plex: Cannot malloc for read buffer");
    r->fd = -1;
    r->buffer = const_cast<char*>(text);
    r->size = r->fill = static_cast<int>(size);
    r->info = *info;
    return r;
}

int reader_stat(LineReader* r, struct stat* info)
{
    if (!r) return -1;
    *info = r->info;
    return 0;
}

static int refill(LineReader* r)
{
    if (r->at_end || r->fd < 0) return 0;
    if (!r->buffer) {
        // The slack lets reader_next search and copy a line in pieces.
        r->buffer = static_cast<char*>(malloc(static_cast<size_t>(r->size) + 16));
        if (!r->buffer) fatal(2, "plex: Cannot malloc for read buffer");
    }
    ssize_t n = read(r->fd, r->buffer, static_cast<size_t>(r->size));
    if (n <= 0) {
        r->at_end = 1;
        return 0;
    }
    r->fill = static_cast<int>(n);
    r->pos = 0;
    // Searched once per buffer rather than once per line.
    size_t plain = static_cast<size_t>(n);
    static const char stoppers[3] = {'\r', 0x1A, 0};
    for (char c : stoppers) {
        const char* at = static_cast<const char*>(memchr(r->buffer, c, plain));
        if (at) plain = static_cast<size_t>(at - r->buffer);
    }
    r->plain_end = static_cast<int>(plain);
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
int reader_line_plain(const LineReader* r)
{
    return r->line_plain;
}

// Every line that reader_next cannot take in one piece.
[[gnu::noinline]] static int next_line_in_parts(LineReader* r, char* line)
{
    int n = 0;
    r->line_plain = 1;
    for (;;) {
        if (r->pos >= r->fill && !refill(r)) break;
        char* p = r->buffer + r->pos;
        char* end = r->buffer + r->fill;
        // Up to the next line feed in one search; the bytes before it are
        // copied whole unless a carriage return or a Ctrl-Z is among them.
        char* feed = static_cast<char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        char* stop = feed ? feed + 1 : end;
        size_t span = static_cast<size_t>(stop - p);
        bool plain = stop - r->buffer <= r->plain_end;
        r->line_plain &= plain;
        if (plain || (!memchr(p, '\r', span) && !memchr(p, 0x1A, span))) {
            // A line too long is left to the byte-wise copy below, which
            // reports it with the same bytes read.
            if (n + static_cast<int>(span) <= MAX_LINE) {
                memcpy(line + n, p, span);
                n += static_cast<int>(span);
                if (feed) {
                    r->pos = static_cast<int>(stop - r->buffer);
                    line[n] = 0;
                    return n;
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
                return n;
            }
        }
        r->pos = r->fill;
    }
done:
    line[n] = 0;
    return n;
}

// The first line feed in the n bytes from p, or null; in a file's read
// buffer, eight bytes at a time inline (the buffer has slack past its fill).
static char* find_feed(const LineReader* r, char* p, size_t n)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time: most lines end in the first piece, so the
    // search takes one predictable branch whatever the line's length.
    if (r->fd >= 0) {
        const __m128i feeds = _mm_set1_epi8('\n');
        for (size_t i = 0; i < n; i += 16) {
            __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(piece, feeds)));
            if (found) {
                size_t at = i + static_cast<size_t>(__builtin_ctz(found));
                return at < n ? p + at : nullptr;
            }
        }
        return nullptr;
    }
#elif __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (r->fd >= 0) {
        constexpr uint64_t ones = 0x0101010101010101u;
        for (size_t i = 0; i < n; i += 8) {
            uint64_t w;
            memcpy(&w, p + i, 8);
            uint64_t x = w ^ (ones * '\n');
            uint64_t found = (x - ones) & ~x & (ones << 7);
            if (found) {
                size_t at = i + static_cast<size_t>(__builtin_ctzll(found)) / 8;
                return at < n ? p + at : nullptr;
            }
        }
        return nullptr;
    }
#endif
    (void)r;
    return static_cast<char*>(memchr(p, '\n', n));
}

int reader_next(LineReader* r, char* line)
{
    // Most lines lie whole in the part of the buffer already searched:
    // one search for the line feed and one copy.
    if (r->pos < r->fill) {
        char* p = r->buffer + r->pos;
        size_t room = static_cast<size_t>(r->fill - r->pos);
        char* feed = find_feed(r, p, room < MAX_LINE ? room : MAX_LINE);
        if (feed && feed - r->buffer < r->plain_end) {
            int span = static_cast<int>(feed + 1 - p);
            // In 16-byte pieces (inline, no call) where the piece past the
            // line still lies in both buffers: the read buffer has 16
            // bytes of slack, line holds MAX_LINE + 2.
            if (r->fd >= 0 && span <= MAX_LINE + 2 - 16) {
                for (int i = 0; i < span; i += 16) memcpy(line + i, p + i, 16);
            } else {
                memcpy(line, p, static_cast<size_t>(span));
            }
            line[span] = 0;
            r->pos += span;
            r->line_plain = 1;
            return span;
        }
    }
    return next_line_in_parts(r, line);
}

void reader_close(LineReader* r)
{
    if (!r) return;
    if (r->fd >= 0) {
        close(r->fd);
        free(r->buffer);
    }
    free(r);
}
