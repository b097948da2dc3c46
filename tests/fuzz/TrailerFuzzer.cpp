// TrailerFuzzer.cpp - Fuzzes the module's definition trailer reader over arbitrary file contents,
// read from a real file through the Win32 layer, with faults injected between its steps.
//
// Input: one byte choosing a fault, then the file's bytes. Every answer is checked against a
// plain restatement of the trailer rule, independent of the contract's statement of it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Win32FileApi.h"
#include "definitions/DefinitionTrailer.h"
#include "definitions/InterfaceGroupScan.h"
#include "vantor/DefinitionTrailer.h"

namespace {

constexpr size_t kTrailer = 53;
constexpr size_t kMarkerLength = 36;
constexpr char kMarker[] = "7E93C628-1E42-44C7-B242-3565000C61D5";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "trailer fuzzer: %s\n", what);
    std::abort();
}

// The rule as stated: the last 53 bytes; the marker before their first zero byte; the GUID is
// always the last 16 bytes. Anything else is the all-zero GUID.
GUID Expected(const uint8_t* data, size_t size) {
    GUID guid{};
    if (size < kTrailer) return guid;
    const uint8_t* trailer = data + size - kTrailer;
    size_t text = 0;
    while (text < kTrailer && trailer[text] != 0) ++text;
    for (size_t at = 0; at + kMarkerLength <= text; ++at) {
        if (std::memcmp(trailer + at, kMarker, kMarkerLength) == 0) {
            std::memcpy(&guid, trailer + kTrailer - sizeof guid, sizeof guid);
            return guid;
        }
    }
    return guid;
}

// The faults a run may inject, chosen by the input's first byte.
enum class Fault : uint8_t {
    None,
    SizeTooLarge,  // the file shrank after its size was taken
    SizeTooSmall,  // the file grew after its size was taken
    ReadFails,     // the read reports an error
    SeenAsDevice,  // the name turned into a FIFO or device before it was looked at
    OpenFails,     // the name vanished between the look and the open
    kCount
};

uint32_t sizeShift = 0;

DWORD LargerSize(HANDLE file, LPDWORD high) {
    return Win32Layer_Defaults()->getFileSize(file, high) + sizeShift;
}
DWORD SmallerSize(HANDLE file, LPDWORD high) {
    return Win32Layer_Defaults()->getFileSize(file, high) - sizeShift;
}
BOOL FailingRead(HANDLE, LPVOID, DWORD, LPDWORD read, LPOVERLAPPED) {
    if (read != nullptr) *read = 0;
    return FALSE;
}
DWORD DeviceAttributes(LPCSTR) { return FILE_ATTRIBUTE_DEVICE; }
HANDLE FailingOpen(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

// One file, rewritten for every input. The path is never destroyed: the exit handler that removes
// the file is registered while the path is made, so it runs after the path's own destructor would.
const std::string& FilePath() {
    static const std::string* const path = [] {
        auto* pattern = new std::string(
            (std::filesystem::temp_directory_path() / "iu_trailer_XXXXXX").string());
        const int fd = mkstemp(&(*pattern)[0]);
        if (fd < 0) Fail("cannot create the temporary file");
        close(fd);
        std::atexit([] { unlink(FilePath().c_str()); });
        return pattern;
    }();
    return *path;
}

void WriteFile(const uint8_t* data, size_t size) {
    std::ofstream file(FilePath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    if (!file) Fail("cannot write the temporary file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t length) {
    if (length == 0) return 0;
    const Fault fault = static_cast<Fault>(input[0] % static_cast<uint8_t>(Fault::kCount));
    // The second byte, when there is one, sets how far a lying size is off (1 to 64 bytes).
    sizeShift = length > 1 ? 1u + input[1] % 64u : 1u;
    const uint8_t* data = input + 1;
    const size_t size = length - 1;

    // The bytes themselves: the contract's rule and the plain rule agree.
    const GUID expected = Expected(data, size);
    GUID contractGuid{};
    const bool accepted = FindDefinitionTrailer(data, size, contractGuid);
    if (!GuidEquals(accepted ? contractGuid : GUID{}, expected)) Fail("contract rule differs");

    WriteFile(data, size);
    Win32LayerCalls* calls = Win32Layer_Calls();
    GUID wanted = expected;
    switch (fault) {
        case Fault::None:
            break;
        case Fault::SizeTooLarge:
            calls->getFileSize = LargerSize;
            wanted = GUID{};  // the read comes back short
            break;
        case Fault::SizeTooSmall:
            calls->getFileSize = SmallerSize;
            // The 53 bytes read end sizeShift bytes early; a position before the start fails and
            // the read starts at 0 instead.
            if (size >= sizeShift + kTrailer) {
                wanted = Expected(data, size - sizeShift);
            } else {
                wanted = Expected(data, size < kTrailer ? size : kTrailer);
            }
            break;
        case Fault::ReadFails:
            calls->getFileSize = Win32Layer_Defaults()->getFileSize;
            calls->readFile = FailingRead;
            wanted = GUID{};
            break;
        case Fault::SeenAsDevice:
            calls->getFileAttributes = DeviceAttributes;
            calls->createFile = FailingOpen;  // a device would never be opened
            wanted = GUID{};
            break;
        case Fault::OpenFails:
            calls->createFile = FailingOpen;
            wanted = GUID{};
            break;
        case Fault::kCount:
            break;
    }
    const GUID read = ReadTrailerGuid(FilePath().c_str());
    InterfaceGroupScan scan;
    const GUID throughScan = scan.ReadGroupGuid(FilePath().c_str());
    Win32Layer_Restore();
    if (!GuidEquals(read, wanted)) Fail("file read differs from the rule");
    if (!GuidEquals(throughScan, read)) Fail("the scan's read differs from the reader's");
    return 0;
}
