// Gzip inflation with zlib, fed from the stream in chunks, so that neither a large compressed file
// nor a stream that inflates to gigabytes costs more memory than the limit allows.
#include "vram/gzip_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kInputChunk = 64 * 1024;
// A header longer than this (extra field, name and comment together) is nobody's save state;
// giving up there bounds what is kept for the raw reading of a file that is not gzip at all.
constexpr size_t kLongestHeader = 1024 * 1024;

std::string zlibReason(const z_stream& stream, int code) {
    return stream.msg ? stream.msg : zError(code);
}

// Moves the unread input to the chunk's start and reads more of the file behind it. Returns the
// number of bytes read: 0 at the end of the file, or on a read error (with `error` set).
size_t readMore(z_stream& stream, std::vector<std::uint8_t>& chunk, std::FILE* file, int& error) {
    const size_t left = stream.avail_in;
    if (left > 0) std::memmove(chunk.data(), stream.next_in, left);
    errno = 0;
    const size_t n = std::fread(chunk.data() + left, 1, chunk.size() - left, file);
    if (n == 0 && std::ferror(file)) error = errno ? errno : EIO;
    stream.next_in = chunk.data();
    stream.avail_in = static_cast<uInt>(left + n);
    return n;
}

}  // namespace

bool startsWithGzipMagic(const std::uint8_t* bytes, size_t length) {
    return length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

GzipInflation inflateGzip(std::FILE* file, const std::uint8_t* head, size_t headLength, size_t limit,
                          const OutputWanted& outputWanted) {
    GzipInflation result;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // 16 + MAX_WBITS: a gzip wrapper only, with the largest window.
    const int init = inflateInit2(&stream, 16 + MAX_WBITS);
    if (init != Z_OK) {
        result.reason = zlibReason(stream, init);
        return result;
    }
    gz_header header;
    std::memset(&header, 0, sizeof header);
    inflateGetHeader(&stream, &header);

    std::vector<std::uint8_t> chunk(std::max(kInputChunk, headLength));
    std::memcpy(chunk.data(), head, headLength);
    stream.next_in = chunk.data();
    stream.avail_in = static_cast<uInt>(headLength);
    // The file's bytes as read, until zlib has taken the first header.
    std::vector<std::uint8_t> readSoFar(head, head + headLength);
    // Left uninitialised: the system backs only the pages that inflate writes, so the limit costs
    // memory only as far as the stream reaches it.
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[limit]);
    size_t produced = 0;
    size_t target = 0;
    bool headerTaken = false;
    bool memberEnded = false;
    for (;;) {
        // After a member, only the magic starts another one (as in zcat); anything else ends the
        // data. Two bytes are needed to tell.
        const uInt wanted = memberEnded ? 2 : 1;
        if (stream.avail_in < wanted) {
            const size_t n = readMore(stream, chunk, file, result.error);
            if (result.error != 0) break;
            if (!headerTaken) {
                readSoFar.insert(readSoFar.end(), stream.next_in + stream.avail_in - n,
                                 stream.next_in + stream.avail_in);
            }
            if (stream.avail_in < wanted) {
                if (!headerTaken) result.outcome = GzipOutcome::NotGzip;
                else if (memberEnded) result.outcome = GzipOutcome::Inflated;
                else {
                    result.reason = "unexpected end of file";
                    result.cutShort = true;
                }
                break;
            }
        }
        if (memberEnded) {
            if (!startsWithGzipMagic(stream.next_in, stream.avail_in)) {
                result.outcome = GzipOutcome::Inflated;
                break;
            }
            inflateReset(&stream);
            memberEnded = false;
        }

        if (produced >= target) {
            target = std::min(limit, outputWanted(out.get(), produced));
            if (produced >= target) {
                result.outcome = GzipOutcome::Inflated;
                break;
            }
        }
        stream.next_out = out.get() + produced;
        stream.avail_out = static_cast<uInt>(std::min<size_t>(target - produced, UINT32_MAX));
        const uInt room = stream.avail_out;
        const int code = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (!headerTaken && header.done == 1) {
            headerTaken = true;
            std::vector<std::uint8_t>().swap(readSoFar);
        }
        if (code == Z_STREAM_END) {
            memberEnded = true;
        } else if (code == Z_OK || code == Z_BUF_ERROR) {
            // Z_BUF_ERROR: zlib wants more input, which the next pass reads.
            if (!headerTaken && readSoFar.size() > kLongestHeader) {
                result.outcome = GzipOutcome::NotGzip;
                break;
            }
        } else {
            // A header zlib refuses means the file is no gzip file; past the header, the
            // stream is corrupt.
            if (!headerTaken && code == Z_DATA_ERROR) result.outcome = GzipOutcome::NotGzip;
            else result.reason = zlibReason(stream, code);
            break;
        }
    }
    inflateEnd(&stream);
    if (result.outcome == GzipOutcome::NotGzip) {
        result.length = readSoFar.size();
        result.bytes.reset(new std::uint8_t[result.length]);
        std::memcpy(result.bytes.get(), readSoFar.data(), result.length);
    } else if (headerTaken) {
        result.length = produced;
        result.bytes = std::move(out);
    }
    return result;
}
