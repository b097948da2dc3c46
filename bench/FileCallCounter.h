// FileCallCounter.h - Counts the file calls the benchmark program makes, without tracing it from
// outside: every open of a file by name (open, openat, creat, fopen and their 64-bit and fortified
// forms, replaced in this program and passed on to the C library) and, while a
// Win32FileCallCount is alive, every call of the Win32 layer's file services.
#pragma once

#include <cstdint>

namespace bench {

// Files opened by name since the program started, by any code of the process that calls the C
// library's open functions (the module, the engine library, the Win32 layer, the benchmarks).
uint64_t FileOpenCount();

// While alive, the Win32 layer's file services (attributes, open, size, seek, read, close, file
// time, directory creation) are counted and passed on to their defaults.
class Win32FileCallCount {
public:
    Win32FileCallCount();
    ~Win32FileCallCount();
    Win32FileCallCount(const Win32FileCallCount&) = delete;
    Win32FileCallCount& operator=(const Win32FileCallCount&) = delete;
};

// Win32 file service calls counted since the program started.
uint64_t Win32FileCallTotal();

// Every file call of either kind: opens by name and Win32 file service calls.
inline uint64_t FileCallCount() { return FileOpenCount() + Win32FileCallTotal(); }

}  // namespace bench
