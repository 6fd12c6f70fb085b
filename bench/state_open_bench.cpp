// State opens through the viewer's reader (readVramImage on the file) beside zlib's uncompress
// of every RZIP chunk, ZSTD_decompress of DuckStation's data, or a plain read of the file.
#include "state_open_bench.h"

#include "state_fixtures.h"
#include "synthetic_vram.h"
#include "vram/dump_reader.h"

#include <benchmark/benchmark.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Puts four bytes together lowest first, whatever the host's byte order or the pointer's
// alignment: 00 00 02 00 gives 0x20000, 131072. The cast comes before the shift because a plain
// int could not hold a top byte of 0x80 or more moved up by 24.
std::uint32_t little32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The whole file into scratch, as the reader's first step would read it.
bool readWhole(std::FILE* file, std::vector<unsigned char>& scratch, size_t& length) {
    // Takes at most scratch.size() bytes, so scratch has to be at least as large as the file. A
    // short count is normal at the end of the file; ferror tells a real read error from it.
    length = std::fread(scratch.data(), 1, scratch.size(), file);
    return !std::ferror(file);
}

// Every chunk of an RZIP file through zlib's one-call uncompress, into the whole's buffer.
bool inflateRzip(std::FILE* file, std::vector<unsigned char>& scratch, std::vector<unsigned char>& out) {
    size_t length = 0;
    if (!readWhole(file, scratch, length) || length < 20) return false;
    // After the 20-byte header each chunk is a 4-byte packed length followed by that many bytes of
    // zlib data.
    const std::uint32_t chunkSize = little32(scratch.data() + 8);
    size_t at = 20, produced = 0;
    while (at + 4 <= length && produced < out.size()) {
        const std::uint32_t packed = little32(scratch.data() + at);
        // room goes in as the space allowed and comes back as the bytes made. The last chunk may
        // be short: with chunks of 131072 and an out of 300000 bytes, the rooms are 131072, 131072
        // and 37856.
        uLongf room = std::min<size_t>(chunkSize, out.size() - produced);
        if (uncompress(out.data() + produced, &room, scratch.data() + at + 4, packed) != Z_OK) return false;
        produced += room;
        at += 4 + packed;
    }
    // The loop also ends when the input runs out, so a file cut between chunks is caught here.
    return produced == out.size();
}

// DuckStation's data, at the offset its header gives, through ZSTD_decompress.
bool decompressDuckstation(std::FILE* file, std::vector<unsigned char>& scratch, std::vector<unsigned char>& out) {
    size_t length = 0;
    if (!readWhole(file, scratch, length) || length < 216) return false;
    const std::uint32_t packed = little32(scratch.data() + 204);
    const std::uint32_t offset = little32(scratch.data() + 212);
    // out must already have the size the header states. Decompressing to fewer bytes counts as a
    // failure, just as an error code does.
    const size_t n = ZSTD_decompress(out.data(), out.size(), scratch.data() + offset, packed);
    return !ZSTD_isError(n) && n == out.size();
}

// The unnamed third parameter keeps the signature the table of baselines needs; nothing is
// decompressed, so out is left alone.
bool readOnly(std::FILE* file, std::vector<unsigned char>& scratch, std::vector<unsigned char>&) {
    size_t length = 0;
    return readWhole(file, scratch, length) && length > 0;
}

// Registration and the table both build the name here, as the medians are looked up by it.
std::string baselineNameOf(const StateOpen& open) { return open.name + " [library alone]"; }

}  // namespace

std::vector<StateOpen> makeStateOpens(const std::string& dir, std::vector<std::string>& faults) {
    const std::vector<Uint8> vram = makeDemoVram();
    const MednafenLayout beetle = {true, 0, 0, false, false};
    // Made once and used for two entries, so the RZIP and the bare file hold the same state.
    const std::vector<Uint8> rastate = rastateBytes(mednafenState(vram, beetle));
    struct Made {
        const char* name;
        const char* file;
        std::vector<Uint8> bytes;
        const char* baselineWhat;
        bool (*baseline)(std::FILE*, std::vector<unsigned char>&, std::vector<unsigned char>&);
    } made[] = {
        {"open Beetle 16 MiB, RZIP", "beetle-rzip.state", rzipBytes(rastate), "uncompress() of every chunk",
         inflateRzip},
        {"open Beetle 16 MiB, RASTATE", "beetle.state", rastate, "fread() of the whole file", readOnly},
        {"open DuckStation zstd", "duckstation.sav", duckstationState(vram, 2, 69, true),
         "ZSTD_decompress() of the data", decompressDuckstation},
    };
    std::vector<StateOpen> opens;
    for (Made& m : made) {
        const std::string path = dir + "/" + m.file;
        if (!writeFileBytes(path, m.bytes)) faults.push_back("cannot write " + path);
        // Copied out because made is gone when the function returns, while the lambda lives on in
        // the result.
        auto baseline = m.baseline;
        opens.push_back({m.name, path, m.baselineWhat,
                         [baseline](std::FILE* f, std::vector<unsigned char>& s, std::vector<unsigned char>& o) {
                             return baseline(f, s, o);
                         },
                         1.2});
    }
    return opens;
}

// Nothing is timed here. The lambdas keep a pointer into opens and a reference to faults, so both
// must stay alive and opens must not be resized until the benchmarks have run.
void registerStateOpens(const std::vector<StateOpen>& opens, std::vector<std::string>& faults) {
    for (const StateOpen& open : opens) {
        const StateOpen* o = &open;
        benchmark::RegisterBenchmark(o->name.c_str(), [o, &faults](benchmark::State& state) {
            std::vector<unsigned char> vram(1048576);
            for (auto _ : state) {
                // Opening and closing are timed here and in the baseline alike, so they weigh on
                // both sides of the ratio.
                std::FILE* file = std::fopen(o->path.c_str(), "rb");
                const VramReadResult read = file ? readVramImage(file, vram.data()) : VramReadResult{};
                if (file) std::fclose(file);
                if (!file || read.imageBytes != vram.size() || !read.stateFailure.empty()) {
                    faults.push_back(o->name + ": the state did not open: " + read.stateFailure);
                    // SkipWithError does not leave the loop by itself, hence the break.
                    state.SkipWithError("the state did not open");
                    break;
                }
            }
        })->UseRealTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(baselineNameOf(*o).c_str(), [o, &faults](benchmark::State& state) {
            // Allocated before the timed loop. 32 MiB leaves room for the 16 MiB states, which
            // readWhole would otherwise cut short.
            std::vector<unsigned char> scratch(32u << 20);
            std::vector<unsigned char> out;
            // The whole uncompressed size: the library's call makes all of it.
            std::FILE* probe = std::fopen(o->path.c_str(), "rb");
            size_t length = probe ? std::fread(scratch.data(), 1, scratch.size(), probe) : 0;
            if (probe) std::fclose(probe);
            // Sizing out here also keeps its allocation and zero fill out of the timing. A file
            // with neither signature leaves it empty, which readOnly accepts.
            if (length >= 216 && std::memcmp(scratch.data(), "DUCC", 4) == 0) out.resize(little32(scratch.data() + 208));
            else if (length >= 20 && scratch[0] == '#') out.resize(little32(scratch.data() + 12));
            for (auto _ : state) {
                std::FILE* file = std::fopen(o->path.c_str(), "rb");
                const bool done = file && o->baseline(file, scratch, out);
                if (file) std::fclose(file);
                if (!done) {
                    faults.push_back(baselineNameOf(*o) + ": the library failed");
                    state.SkipWithError("the library failed");
                    break;
                }
            }
        })->UseRealTime()->Unit(benchmark::kMicrosecond);
    }
}

void printStateOpenTable(const std::vector<StateOpen>& opens, const std::map<std::string, double>& medians) {
    std::printf("\nSave states opened by the reader (fopen, readVramImage, fclose) against the same\n"
                "read and the library's own call on the same bytes; ratio = open / library alone.\n\n");
    std::printf("| %-28s | %-29s | %6s | %5s | %-4s | %9s | %11s |\n", "state", "library alone", "ratio",
                "goal", "met", "open us", "library us");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(31, '-').c_str(),
                std::string(8, '-').c_str(), std::string(7, '-').c_str(), std::string(6, '-').c_str(),
                std::string(11, '-').c_str(), std::string(13, '-').c_str());
    for (const StateOpen& open : opens) {
        const auto opened = medians.find(open.name);
        const auto alone = medians.find(baselineNameOf(open));
        // A run that failed or was filtered out has no median, so its row is dropped.
        if (opened == medians.end() || alone == medians.end() || alone->second <= 0) continue;
        const double ratio = opened->second / alone->second;
        // Medians are in nanoseconds: 5500000 against 5000000 prints 1.10x, yes, 5500 and 5000.
        // The goal is compared before rounding, so 1.204 shows as 1.20x yet misses 1.2.
        std::printf("| %-28s | %-29s | %5.2fx | %4.1fx | %-4s | %9.0f | %11.0f |\n", open.name.c_str(),
                    open.baselineWhat.c_str(), ratio, open.goal, ratio <= open.goal ? "yes" : "no",
                    opened->second / 1000, alone->second / 1000);
    }
}
