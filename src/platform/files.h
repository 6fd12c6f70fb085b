// The file calls whose form differs between systems: the path test and the dump's open.
#pragma once

#include <cstdio>

// True when something exists at the UTF-8 path (any kind of file, a directory included).
bool pathExists(const char* path);

// Opens the UTF-8 path for binary reading; on failure returns null and leaves errno set.
// A FIFO without a writer is opened without waiting, so a stray named pipe never blocks the viewer.
std::FILE* openDumpFile(const char* path);
