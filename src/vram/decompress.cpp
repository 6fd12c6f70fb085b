// zlib, zstd and liblzma driven over buffers in memory: the input fed in slices, the output
// written where it stays, and the caller asked after each slice whether it has enough.
#include "vram/decompress.h"

// The parameter that lets zstd decode into the caller's buffer instead of its own window.
#define ZSTD_STATIC_LINKING_ONLY
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>

namespace {

// Input bytes handed to the library per step: small enough that a state's VRAM, once out, stops
// the work within a few hundred kilobytes of output, large enough that the calls cost nothing.
constexpr size_t kInputSlice = 32 * 1024;

// The most memory an xz stream's dictionary may ask for: xz's largest preset uses 64 MiB.
constexpr std::uint64_t kXzMemoryLimit = 80u * 1024 * 1024;

size_t sliceEnd(size_t at, size_t length) {
    return std::min(length, at + kInputSlice);
}

Decompression inflateZlib(const std::uint8_t* in, size_t inLength, std::uint8_t* out,
                          size_t capacity, const OutputWanted& wanted) {
    Decompression result;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    int code = inflateInit(&stream);
    if (code != Z_OK) {
        result.failure = zError(code);
        return result;
    }
    size_t consumed = 0;
    size_t asked = 0;
    while (!outputSuffices(wanted, out, result.produced, asked) && result.produced < capacity) {
        if (consumed == inLength) {
            result.cutShort = true;
            break;
        }
        const size_t end = sliceEnd(consumed, inLength);
        stream.next_in = const_cast<Bytef*>(in + consumed);
        stream.avail_in = static_cast<uInt>(end - consumed);
        stream.next_out = out + result.produced;
        stream.avail_out = static_cast<uInt>(std::min<size_t>(capacity - result.produced, UINT32_MAX));
        const uInt room = stream.avail_out;
        code = inflate(&stream, Z_NO_FLUSH);
        result.produced += room - stream.avail_out;
        consumed = end - stream.avail_in;
        if (code == Z_STREAM_END) {
            result.ended = true;
            break;
        }
        if (code != Z_OK && code != Z_BUF_ERROR) {
            result.failure = stream.msg ? stream.msg : zError(code);
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

// Frees a zstd decompression context on every way out.
struct ZstdContext {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    ~ZstdContext() { ZSTD_freeDCtx(context); }
};

Decompression decodeZstd(const std::uint8_t* in, size_t inLength, std::uint8_t* out,
                         size_t capacity, const OutputWanted& wanted) {
    Decompression result;
    ZstdContext zstd;
    if (!zstd.context) {
        result.failure = "cannot make a zstd context";
        return result;
    }
    // With a stable output buffer zstd writes the frame straight into it, but only where the
    // frame fits whole; a frame larger than the room (or a library that does not take the
    // parameter) is decoded through zstd's own window, as far as the room goes.
    const unsigned long long frameSize = ZSTD_getFrameContentSize(in, inLength);
    if (frameSize != ZSTD_CONTENTSIZE_ERROR && frameSize != ZSTD_CONTENTSIZE_UNKNOWN && frameSize <= capacity) {
        ZSTD_DCtx_setParameter(zstd.context, ZSTD_d_stableOutBuffer, 1);
    }
    ZSTD_outBuffer output = {out, capacity, 0};
    ZSTD_inBuffer input = {in, 0, 0};
    size_t asked = 0;
    size_t frameLeft = 1;  // nonzero while a frame is under way (zstd's hint of input to come)
    for (;;) {
        result.produced = output.pos;
        if (outputSuffices(wanted, out, result.produced, asked) || output.pos == capacity) break;
        if (input.pos == inLength) {
            if (frameLeft == 0) result.ended = true;
            else result.cutShort = true;
            break;
        }
        input.size = sliceEnd(input.pos, inLength);
        frameLeft = ZSTD_decompressStream(zstd.context, &output, &input);
        if (ZSTD_isError(frameLeft)) {
            result.produced = output.pos;
            result.failure = ZSTD_getErrorName(frameLeft);
            break;
        }
    }
    return result;
}

const char* lzmaReason(lzma_ret code) {
    switch (code) {
        case LZMA_MEM_ERROR: return "out of memory";
        case LZMA_MEMLIMIT_ERROR: return "its dictionary needs more memory than a save state may";
        case LZMA_FORMAT_ERROR: return "file format not recognized";
        case LZMA_OPTIONS_ERROR: return "unsupported compression options";
        case LZMA_DATA_ERROR: return "compressed data is corrupt";
        case LZMA_BUF_ERROR: return "unexpected end of input";
        default: return "internal error";
    }
}

// Frees liblzma's decoder on every way out.
struct LzmaStream {
    lzma_stream stream = LZMA_STREAM_INIT;
    ~LzmaStream() { lzma_end(&stream); }
};

Decompression decodeXz(const std::uint8_t* in, size_t inLength, std::uint8_t* out,
                       size_t capacity, const OutputWanted& wanted) {
    Decompression result;
    LzmaStream xz;
    lzma_ret code = lzma_stream_decoder(&xz.stream, kXzMemoryLimit, LZMA_CONCATENATED);
    if (code != LZMA_OK) {
        result.failure = lzmaReason(code);
        return result;
    }
    size_t consumed = 0;
    size_t asked = 0;
    while (!outputSuffices(wanted, out, result.produced, asked) && result.produced < capacity) {
        const size_t end = sliceEnd(consumed, inLength);
        xz.stream.next_in = in + consumed;
        xz.stream.avail_in = end - consumed;
        xz.stream.next_out = out + result.produced;
        xz.stream.avail_out = capacity - result.produced;
        // LZMA_FINISH once the last input is given: the decoder then tells a cut stream.
        code = lzma_code(&xz.stream, end == inLength ? LZMA_FINISH : LZMA_RUN);
        result.produced = capacity - xz.stream.avail_out;
        consumed = end - xz.stream.avail_in;
        if (code == LZMA_STREAM_END) {
            result.ended = true;
            break;
        }
        if (code == LZMA_BUF_ERROR && consumed == inLength) {
            result.cutShort = true;
            break;
        }
        if (code != LZMA_OK) {
            result.failure = lzmaReason(code);
            break;
        }
    }
    return result;
}

}  // namespace

bool outputSuffices(const OutputWanted& wanted, const std::uint8_t* out, size_t produced,
                    size_t& asked) {
    if (produced < asked) return false;
    asked = wanted(out, produced);
    return asked <= produced;
}

Decompression decompress(Codec codec, const std::uint8_t* in, size_t inLength, std::uint8_t* out,
                         size_t capacity, const OutputWanted& wanted) {
    switch (codec) {
        case Codec::Zlib: return inflateZlib(in, inLength, out, capacity, wanted);
        case Codec::Zstd: return decodeZstd(in, inLength, out, capacity, wanted);
        case Codec::Xz: break;
    }
    return decodeXz(in, inLength, out, capacity, wanted);
}

const char* codecName(Codec codec) {
    switch (codec) {
        case Codec::Zlib: return "zlib";
        case Codec::Zstd: return "zstd";
        case Codec::Xz: break;
    }
    return "xz";
}
