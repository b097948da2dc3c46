// ProgramPath.cpp (Windows) - The running program's path from GetModuleFileNameA.
#include "ProgramPath.h"

#include <windows.h>

#include <vector>

std::string RunningProgramPath() {
    // The call cuts the path to the buffer and then returns the buffer's size: grow until it fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<char> buffer(size);
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length == 0) return std::string();
        if (length < size) return std::string(buffer.data(), length);
    }
    return std::string();
}
