// ReliabilityPlatform.cpp - The faults-on-disk tests' operating-system services on Windows:
// trees built through the wide file functions' "\\?\" paths, and the watchdog as a timer; device
// nodes and file-size limits do not exist.
#include "ReliabilityPlatform.h"

#include <windows.h>

#include <cstdio>

#include "TestPlatform.h"
#include "Watchdog.h"

namespace {

void CALLBACK EndHungProgram(void*, BOOLEAN) {
    std::fputs("Watchdog: the test did not finish in time\n", stderr);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
}

std::string ErrorAt(const char* what, int depth, DWORD code) {
    return std::string(what) + " at depth " + std::to_string(depth) + ": error " +
           std::to_string(code);
}

}  // namespace

Watchdog::Watchdog(unsigned seconds) {
    HANDLE made = nullptr;
    if (CreateTimerQueueTimer(&made, nullptr, EndHungProgram, nullptr, seconds * 1000, 0,
                              WT_EXECUTEONLYONCE)) {
        timer = made;
    }
}

Watchdog::~Watchdog() {
    // Waits for a callback that runs already.
    if (timer != nullptr) DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
}

namespace reliabilityplatform {

// 100 levels: the deepest path is over 1,100 characters long.
const int kDeepTreeLevels = 100;

bool MakeDeepTree(const std::string& parent, const std::string& name, int levels,
                  const std::map<int, DeepFile>& files, std::string& error) {
    std::string path = parent;
    for (int depth = 1; depth <= levels; ++depth) {
        path += "\\" + name;
        if (!CreateDirectoryW(testplatform::LongPath(path).c_str(), nullptr)) {
            error = ErrorAt("CreateDirectoryW", depth, GetLastError());
            return false;
        }
        const auto file = files.find(depth);
        if (file == files.end()) continue;
        const std::wstring filePath = testplatform::LongPath(path + "\\" + file->second.name);
        const HANDLE out = CreateFileW(filePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const bool ok =
            out != INVALID_HANDLE_VALUE &&
            WriteFile(out, file->second.bytes.data(), static_cast<DWORD>(file->second.bytes.size()),
                      &written, nullptr) &&
            written == file->second.bytes.size();
        const DWORD code = GetLastError();
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        if (!ok) {
            error = ErrorAt("writing", depth, code);
            return false;
        }
    }
    return true;
}

bool MakeDeviceNode(const std::string&, std::string& error) {
    error = "Windows has no device nodes";
    return false;
}

int RunUnderFileSizeLimit(uint64_t, const std::function<int()>&) { return -1; }

int RunEndedAfter(const std::string& program, const std::vector<std::string>& arguments,
                  unsigned microseconds, bool& killed) {
    killed = false;
    testplatform::StartedProgram started;
    if (!testplatform::StartProgram(program, arguments, "", 0, started)) return -1;
    const HANDLE process = started.handle;
    if (WaitForSingleObject(process, microseconds / 1000u) == WAIT_TIMEOUT) {
        killed = TerminateProcess(process, 137) != FALSE;
        WaitForSingleObject(process, INFINITE);
    }
    DWORD status = 0;
    const bool exited = GetExitCodeProcess(process, &status) != FALSE;
    CloseHandle(process);
    return exited && !killed ? static_cast<int>(status) : -1;
}

}  // namespace reliabilityplatform
