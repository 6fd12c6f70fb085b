// Opening the save states of today's emulators, timed against the decompression alone: the
// library's own call on the same bytes, after the same read of the file.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct StateOpen {
    std::string name;
    std::string path;
    std::string baselineWhat;  // what the baseline does, for the table
    // Reads the open file whole into `scratch` and decompresses it with the library, as far as
    // the format holds data; false when the library fails.
    std::function<bool(std::FILE*, std::vector<unsigned char>& scratch, std::vector<unsigned char>& out)> baseline;
    double goal;
};

// The states, written into `dir`: a 16 MiB Beetle PSX state inside RetroArch's RZIP and bare in
// RASTATE, a zstd DuckStation state with its screenshot, and a raw dump for the reader's own cost.
std::vector<StateOpen> makeStateOpens(const std::string& dir, std::vector<std::string>& faults);

// Registers each state's open and its baseline with Google Benchmark; a failed open or baseline
// is a fault.
void registerStateOpens(const std::vector<StateOpen>& opens, std::vector<std::string>& faults);

// The table of medians and ratios, from the figures Google Benchmark reported by name.
void printStateOpenTable(const std::vector<StateOpen>& opens, const std::map<std::string, double>& medians);
