// ModuleFiles.h - Channel module files of the build and damaged copies of them, as fixtures for
// tests of module loading: a copy cut short, one patched to another machine, one whose library
// path is only its installed one ($ORIGIN/../lib).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "HostTestSupport.h"
#include "vantor/Platform.h"

// The built application directory (IU_APP_DIR), or empty.
inline std::string BuiltApplication() {
    const char* dir = std::getenv("IU_APP_DIR");
    return dir != nullptr ? dir : "";
}

// A copy of the built application directory (its modules and its Include) as directory, made
// for one test. A test points the module at a copy of its own, never at the build's tree: the
// module opens each group file it scans without sharing, so on Windows its scan of the build's
// Include would make another test's read of the same file fail at that moment.
inline bool CopyBuiltApplication(const std::string& directory, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::create_directories(directory, failure);
    for (const char* part : {"channels", "Include"}) {
        if (!failure) {
            fs::copy(JoinPath(BuiltApplication(), part), JoinPath(directory, part),
                     fs::copy_options::recursive, failure);
        }
    }
    if (failure)
        error = "cannot copy the built application into " + directory + ": " + failure.message();
    return !failure;
}

// A module of the built application's channels/, by name without extension.
inline std::string BuiltModule(const std::string& name) {
    return JoinPath(JoinPath(BuiltApplication(), "channels"), name + kDynamicLibraryExtension);
}

// Writes the first length bytes of the file at from to the file at to.
inline bool CopyCutShort(const std::string& from, const std::string& to, size_t length) {
    std::string bytes = ReadAll(from);
    if (bytes == "<missing>" || bytes.size() < length) return false;
    bytes.resize(length);
    std::string error;
    return WriteFileReplacing(to, bytes, error);
}

// The offset of the field naming the machine a library was built for: e_machine of an ELF
// header, or Machine of a PE file header.
inline size_t MachineFieldOffset(const std::string& bytes) {
#if defined(_WIN32)
    uint32_t peHeader = 0;
    if (bytes.size() >= 0x40) std::memcpy(&peHeader, bytes.data() + 0x3C, sizeof peHeader);
    return peHeader + 4;
#else
    (void)bytes;
    return 18;
#endif
}

// A copy of the library at from that claims to be built for another machine.
inline bool CopyForAnotherMachine(const std::string& from, const std::string& to) {
    std::string bytes = ReadAll(from);
    const size_t at = MachineFieldOffset(bytes);
    if (bytes == "<missing>" || at + 2 > bytes.size()) return false;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    std::string error;
    return WriteFileReplacing(to, bytes, error);
}

// A copy of the module at from whose library search path is only the one an installed module
// has, $ORIGIN/../lib: the build's own lib directory, which follows it, is made a directory that
// does not exist (its letters overwritten in place, so the file keeps its layout), when there is
// one. False when the module has no such path.
inline bool CopyAsInstalled(const std::string& from, const std::string& to) {
    std::string bytes = ReadAll(from);
    const std::string first = "$ORIGIN/../lib";
    const size_t at = bytes.find(first);
    if (bytes == "<missing>" || at == std::string::npos) return false;
    size_t i = at + first.size();
    if (bytes.compare(i, 2, ":/") == 0) {
        for (i += 2; i < bytes.size() && bytes[i] != '\0'; ++i) bytes[i] = '-';
    }
    std::string error;
    return WriteFileReplacing(to, bytes, error);
}
