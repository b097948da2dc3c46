// FileSystem.cpp - The stand-in host's file services on Windows: handles, MoveFileExA, and
// FindFirstFileA/FindNextFileA listings.
#include "FileSystem.h"

#include <windows.h>

#include <memory>

namespace hostfs {

namespace {

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A file handle as the class keeps it; INVALID_HANDLE_VALUE is the closed state.
intptr_t Kept(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

bool File::OpenRegularForReading(const std::string& path, std::string& error) {
    Close();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "is a directory";
        return false;
    }
    // Others may read, write or delete the file meanwhile; an open without sharing elsewhere
    // makes this open fail.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastErrorText();
        return false;
    }
    // Devices and pipes are no regular files, even when they open.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        error = "is not a regular file";
        return false;
    }
    handle = Kept(file);
    return true;
}

bool File::CreateNew(const std::string& path, bool& exists) {
    Close();
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    exists = file == INVALID_HANDLE_VALUE &&
             (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle = Kept(file);
    return true;
}

// Windows has no unnamed files; a save names its temporary file from the start.
bool File::CreateUnnamedIn(const std::string& /*directory*/) {
    Close();
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

bool File::LinkAs(const std::string& /*path*/, bool& exists) {
    exists = false;
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

// The file was created without sharing: no other open, a removal among them, can take it.
bool File::Hold() { return true; }

bool File::Size(uint64_t& size) const {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(Native(handle), &value)) return false;
    size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool File::Identity(FileIdentity& identity) const {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(Native(handle), &information)) return false;
    identity = FileIdentity{
        information.dwVolumeSerialNumber,
        static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
    return true;
}

bool File::ReadAt(uint64_t offset, void* buffer, size_t size, size_t& got) const {
    got = 0;
    while (got < size) {
        const uint64_t at = offset + got;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const size_t left = size - got;
        const DWORD wanted = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD read = 0;
        if (!ReadFile(Native(handle), static_cast<char*>(buffer) + got, wanted, &read, &position)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (read == 0) break;
        got += read;
    }
    return true;
}

bool File::WriteAll(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(Native(handle), bytes, wanted, &written, nullptr)) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool File::Flush() { return FlushFileBuffers(Native(handle)) != FALSE; }

// Windows files carry no permission bits of their own; a replaced file's access control comes
// from its directory.
void File::CopyPermissionsFrom(const std::string& /*path*/) {}

bool File::Close() {
    if (handle == kClosed) return true;
    const bool ok = CloseHandle(Native(handle)) != FALSE;
    handle = kClosed;
    return ok;
}

bool File::CloseMovingInto(const std::string& source, const std::string& target) {
    const bool closed = Close();
    return MoveReplacing(source, target) && closed;
}

bool MoveReplacing(const std::string& source, const std::string& target) {
    return MoveFileExA(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

// A file that a save keeps open without sharing cannot be removed, and is not.
bool RemoveUnheld(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    return RemoveFile(path);
}

bool ReadDirectory(const std::string& directory, std::vector<std::string>& files,
                   std::vector<std::string>& directories, std::string& error) {
    const std::string pattern = directory + (EndsInSeparator(directory) ? "*" : "\\*");
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a drive's empty root has no entry at all, not even "." and "..".
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        error = LastErrorText();
        return false;
    }
    // Closed however the listing ends, also when a name cannot be kept for lack of memory.
    const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> open(search, FindClose);
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const DWORD attributes = found.dwFileAttributes;
        const bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A link to a directory is never a subdirectory, so every walk over the listing ends.
        if (isDirectory && !isLink) directories.push_back(name);
        if (!isDirectory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0) files.push_back(name);
    } while (FindNextFileA(search, &found));
    const DWORD ended = GetLastError();
    if (ended != ERROR_NO_MORE_FILES) {
        files.clear();
        directories.clear();
        SetLastError(ended);
        error = LastErrorText();
        return false;
    }
    return true;
}

unsigned ProcessNumber() { return static_cast<unsigned>(GetCurrentProcessId()); }

int ErrorCode() { return static_cast<int>(GetLastError()); }
void SetErrorCode(int code) { ::SetLastError(static_cast<DWORD>(code)); }
void SetInvalidArgument() { ::SetLastError(ERROR_INVALID_PARAMETER); }
void SetOutOfMemory() { ::SetLastError(ERROR_NOT_ENOUGH_MEMORY); }

std::string LastErrorText() {
    const DWORD code = GetLastError();
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    // Messages end in a full stop and a line break; the callers' texts go on after them.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == '.' || text[length - 1] == ' ')) {
        --length;
    }
    if (length == 0) return "system error " + std::to_string(code);
    return std::string(text, length);
}

}  // namespace hostfs
