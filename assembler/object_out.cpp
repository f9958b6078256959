// plex object output: stretches of the memory image as Intel hex, MOS
// Technology or Motorola S1 records (CR LF line ends), or raw bytes.
#include "assembler/plex.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char digits[] = "0123456789ABCDEF";
// Room for the longest record any -o value allows, static: a heap block
// this size is a fresh mapping of its own, and only the part used is touched.
char record[2 * 65536 + 32];

char* put_hex(char* p, unsigned v, int n)
{
    for (int i = n - 1; i >= 0; i--) *p++ = digits[(v >> (4 * i)) & 0xF];
    return p;
}

// The two digits of every byte value, for the data bytes of each record.
constexpr struct HexPairs {
    char of[256][2];
    constexpr HexPairs() : of()
    {
        for (int b = 0; b < 256; b++) {
            of[b][0] = digits[b >> 4];
            of[b][1] = digits[b & 15];
        }
    }
} hex_pairs;

} // namespace

void object_write_range(uint32_t start, uint32_t end)
{
    if (start == end || !run.object) return;
    if (opt.object_format == 3) {
        for (uint32_t a = start; a < end; a++) fputc(run.image[a & 0xFFFF], run.object);
        return;
    }
    for (uint32_t a = start; a < end;) {
        uint32_t count = static_cast<uint32_t>(opt.bytes_per_record);
        if (end - a < count) count = end - a;
        if (count == 0) return;
        unsigned addr = a & 0xFFFF;
        unsigned sum = count + (addr >> 8) + (addr & 0xFF);
        char* p = record;
        switch (opt.object_format) {
        case 1:
            *p++ = ';';
            p = put_hex(p, count, 2);
            p = put_hex(p, addr, 4);
            break;
        case 2:
            *p++ = 'S';
            *p++ = '1';
            p = put_hex(p, count + 3, 2);
            p = put_hex(p, addr, 4);
            sum += 3;
            break;
        default:
            *p++ = ':';
            p = put_hex(p, count, 2);
            p = put_hex(p, addr, 4);
            *p++ = '0';
            *p++ = '0';
            break;
        }
        for (uint32_t i = 0; i < count; i++) {
            unsigned b = run.image[(a + i) & 0xFFFF];
            sum += b;
            memcpy(p, hex_pairs.of[b], 2);
            p += 2;
        }
        switch (opt.object_format) {
        case 1: p = put_hex(p, sum & 0xFFFF, 4); break;
        case 2: p = put_hex(p, ~sum & 0xFF, 2); break;
        default: p = put_hex(p, (0x100 - (sum & 0xFF)) & 0xFF, 2); break;
        }
        *p++ = '\r';
        *p++ = '\n';
        fwrite(record, 1, static_cast<size_t>(p - record), run.object);
        a += count;
    }
}

void object_write_trailer()
{
    if (!run.object) return;
    switch (opt.object_format) {
    case 0: fputs(":00000001FF\r\n", run.object); break;
    case 1: fputs(";00\r\n", run.object); break;
    case 2: fputs("S9030000FC\r\n", run.object); break;
    default: break;
    }
}
