// The few calls whose form differs between POSIX and Windows: path test, dump open, error text.
#pragma once

#include <cstdio>
#include <string>

// True when something exists at the UTF-8 path (any kind of file, a directory included).
bool pathExists(const char* path);

// Opens the UTF-8 path for binary reading; on failure returns null and leaves errno set.
// A FIFO without a writer is opened without waiting, so a stray named pipe never blocks the viewer.
std::FILE* openDumpFile(const char* path);

// The system's text for an errno value.
std::string describeErrno(int error);
