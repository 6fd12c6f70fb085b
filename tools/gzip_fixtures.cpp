// Gzip fixtures: whole members through deflate, and zero bombs built from one flushed block.
#include "gzip_fixtures.h"

#include <zlib.h>

#include <cstring>

namespace {

// Deflates `length` bytes into `out` with the given flush; the stream must have room to grow.
void deflateInto(z_stream& stream, const Uint8* bytes, size_t length, int flush,
                 std::vector<Uint8>& out) {
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    Uint8 chunk[65536];
    do {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        deflate(&stream, flush);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (stream.avail_out == 0 || stream.avail_in != 0);
}

void putLittleEndian32(std::vector<Uint8>& out, uLong value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<Uint8>(value >> (8 * i)));
}

}  // namespace

std::vector<Uint8> gzipBytes(const std::vector<Uint8>& bytes, const char* name, int level) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    gz_header header;
    std::memset(&header, 0, sizeof header);
    std::vector<char> nameCopy;
    if (name) {
        nameCopy.assign(name, name + std::strlen(name) + 1);
        header.name = reinterpret_cast<Bytef*>(nameCopy.data());
        header.os = 3;
        deflateSetHeader(&stream, &header);
    }
    std::vector<Uint8> out;
    deflateInto(stream, bytes.data(), bytes.size(), Z_FINISH, out);
    deflateEnd(&stream);
    return out;
}

std::vector<Uint8> gzipZeroBomb(const std::vector<Uint8>& prefix, std::uint64_t zeros) {
    // Raw deflate, so that the header and trailer are written here around the repeated block.
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<Uint8> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 3};
    // A full flush ends each block on a byte boundary with no reference back, so the same
    // bytes stand for every further megabyte of zeros.
    deflateInto(stream, prefix.data(), prefix.size(), Z_FULL_FLUSH, out);
    const std::vector<Uint8> megabyte(1 << 20, 0);
    std::vector<Uint8> block;
    deflateInto(stream, megabyte.data(), megabyte.size(), Z_FULL_FLUSH, block);
    uLong crc = crc32(0, prefix.data(), static_cast<uInt>(prefix.size()));
    const uLong megabyteCrc = crc32(0, megabyte.data(), static_cast<uInt>(megabyte.size()));
    std::uint64_t left = zeros;
    for (; left >= megabyte.size(); left -= megabyte.size()) {
        out.insert(out.end(), block.begin(), block.end());
        crc = crc32_combine(crc, megabyteCrc, static_cast<z_off_t>(megabyte.size()));
    }
    // The rest of the zeros, and the final block.
    deflateInto(stream, megabyte.data(), static_cast<size_t>(left), Z_FINISH, out);
    crc = crc32(crc, megabyte.data(), static_cast<uInt>(left));
    deflateEnd(&stream);
    putLittleEndian32(out, crc);
    putLittleEndian32(out, static_cast<uLong>((prefix.size() + zeros) & 0xFFFFFFFFu));
    return out;
}
