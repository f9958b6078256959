// Unpacking the zlib streams of tape images: a gzip UEF and a CSW 2.0's
// Z-RLE pulses.  One loop, with a bound on what a small file may unpack to.
#include "emulator/machine/tape_bytes.h"

#include <zlib.h>

bool tape_inflate(const uint8_t* data, size_t size, int window_bits, size_t limit, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (inflateInit2(&stream, window_bits) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    uint8_t block[16384];
    int status;
    do {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.insert(out.end(), block, block + (sizeof block - stream.avail_out));
        if (out.size() > limit) {
            status = Z_MEM_ERROR;
            break;
        }
    } while (status != Z_STREAM_END && (stream.avail_in > 0 || stream.avail_out == 0));
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}
