// What the command line asks for besides a dump: the usage text, the version, and the notice
// for an argument the viewer does not use.
#pragma once

#include <string>

enum class CommandLineRequest { Run, Help, Version };

// Help for a lone -h or --help, Version for a lone --version, unless a file of that name exists
// (which is then opened like any other); Run otherwise.
CommandLineRequest commandLineRequest(int argc, char** argv);

// The usage text for standard output: the input rule, the file kinds, the keys, the exit codes.
const char* usageText();

// "vramview 1.0", from the project's version.
std::string versionText();

// The line for arguments given but not used (one that names no existing path, or two or more),
// ending with what happens instead; empty when the argument is used or there is none.
std::string unusedArgumentNotice(int argc, char** argv, const char* instead);
