// DynamicLibrary.cpp - Channel module files on Windows: PE images, checked whole, then loaded
// through LoadLibraryA and GetProcAddress.
#include "DynamicLibrary.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "FileSystem.h"
#include "LibraryFileBounds.h"

// The engine DLL's own image, whose headers say which machine a module must be built for.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace hostlib {

namespace {

const IMAGE_NT_HEADERS& OwnHeaders() {
    const auto* base = reinterpret_cast<const unsigned char*>(&__ImageBase);
    return *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + __ImageBase.e_lfanew);
}

bool CheckPe(const hostfs::File& file, uint64_t size, std::string& reason) {
    IMAGE_DOS_HEADER dos;
    WORD mz = 0;
    if (size < sizeof mz || !ReadExactly(file, 0, &mz, sizeof mz) || mz != IMAGE_DOS_SIGNATURE) {
        reason = "is not a library (no MZ header)";
        return false;
    }
    if (size < sizeof dos) {
        reason = CutShort(size, "MZ header", sizeof dos);
        return false;
    }
    if (!ReadExactly(file, 0, &dos, sizeof dos)) {
        reason = hostfs::LastErrorText();
        return false;
    }
    // The signature, the file header and the start of the optional header, up to its Magic.
    const uint64_t ntOffset = static_cast<uint32_t>(dos.e_lfanew);
    uint64_t end = 0;
    if (!InsideFile(ntOffset, 1, sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + sizeof(WORD), size,
                    end)) {
        reason = CutShort(size, "PE header", end);
        return false;
    }
    DWORD signature = 0;
    IMAGE_FILE_HEADER header;
    WORD magic = 0;
    if (!ReadExactly(file, ntOffset, &signature, sizeof signature) ||
        !ReadExactly(file, ntOffset + sizeof signature, &header, sizeof header) ||
        !ReadExactly(file, ntOffset + sizeof signature + sizeof header, &magic, sizeof magic)) {
        reason = hostfs::LastErrorText();
        return false;
    }
    if (signature != IMAGE_NT_SIGNATURE) {
        reason = "is not a library (no PE header)";
        return false;
    }
    const IMAGE_NT_HEADERS& own = OwnHeaders();
    if (header.Machine != own.FileHeader.Machine || magic != own.OptionalHeader.Magic) {
        reason = "is built for another machine (PE machine " + std::to_string(header.Machine) +
                 ", this host is " + std::to_string(own.FileHeader.Machine) + ")";
        return false;
    }
    if ((header.Characteristics & IMAGE_FILE_DLL) == 0) {
        reason = "is not a DLL (a program, or an object file)";
        return false;
    }
    const uint64_t optionalOffset = ntOffset + sizeof signature + sizeof header;
    IMAGE_OPTIONAL_HEADER optional;
    if (header.SizeOfOptionalHeader < sizeof optional) {
        reason = "has a PE optional header too short for this host";
        return false;
    }
    if (!InsideFile(optionalOffset, 1, header.SizeOfOptionalHeader, size, end)) {
        reason = CutShort(size, "PE optional header", end);
        return false;
    }
    if (!ReadExactly(file, optionalOffset, &optional, sizeof optional)) {
        reason = hostfs::LastErrorText();
        return false;
    }
    if (optional.SizeOfHeaders > size) {
        reason = CutShort(size, "headers", optional.SizeOfHeaders);
        return false;
    }
    const uint64_t sectionsOffset = optionalOffset + header.SizeOfOptionalHeader;
    if (!InsideFile(sectionsOffset, header.NumberOfSections, sizeof(IMAGE_SECTION_HEADER), size,
                    end)) {
        reason = CutShort(size, "section table", end);
        return false;
    }
    std::vector<IMAGE_SECTION_HEADER> sections(header.NumberOfSections);
    if (!sections.empty() &&
        !ReadExactly(file, sectionsOffset, sections.data(), sections.size() * sizeof sections[0])) {
        reason = hostfs::LastErrorText();
        return false;
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        const IMAGE_SECTION_HEADER& section = sections[i];
        if (section.SizeOfRawData != 0 &&
            !InsideFile(section.PointerToRawData, section.SizeOfRawData, 1, size, end)) {
            reason = CutShort(size, "section " + std::to_string(i), end);
            return false;
        }
    }
    // Parts the loader does not map but that are part of the file as built: the signature
    // (the security directory gives a file offset), and the COFF symbols and their strings,
    // which come last.
    const IMAGE_DATA_DIRECTORY& certificates =
        optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    if (optional.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_SECURITY && certificates.Size != 0 &&
        !InsideFile(certificates.VirtualAddress, certificates.Size, 1, size, end)) {
        reason = CutShort(size, "signature", end);
        return false;
    }
    if (header.PointerToSymbolTable != 0) {
        DWORD strings = 0;
        if (!InsideFile(header.PointerToSymbolTable, header.NumberOfSymbols, IMAGE_SIZEOF_SYMBOL,
                        size, end) ||
            !InsideFile(end, 1, sizeof strings, size, end)) {
            reason = CutShort(size, "symbol table", end);
            return false;
        }
        if (!ReadExactly(file, end - sizeof strings, &strings, sizeof strings)) {
            reason = hostfs::LastErrorText();
            return false;
        }
        if (!InsideFile(end - sizeof strings, 1, strings, size, end)) {
            reason = CutShort(size, "symbol names", end);
            return false;
        }
    }
    return true;
}

// The system's text for code, with a hint where a library the module needs was not found.
std::string LoaderReason(DWORD code) {
    hostfs::SetErrorCode(static_cast<int>(code));
    std::string reason = hostfs::LastErrorText();
    // The file itself was there (it was checked): a module not found is one that it needs.
    if (code == ERROR_MOD_NOT_FOUND) {
        reason +=
            " (a library it needs is missing: Windows looks for the libraries of a "
            "channel module beside the program and on PATH)";
    }
    return reason;
}

}  // namespace

bool CanonicalRegularFile(const std::string& path, std::string& canonical, std::string* reason) {
    std::string why;
    hostfs::File check;
    // A directory, a device or a pipe is no library file, and one that cannot be read is none
    // either; the final path then resolves links and letter case.
    if (!check.OpenRegularForReading(path, why)) {
        if (reason != nullptr) *reason = why;
        return false;
    }
    check.Close();
    const HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    char resolved[MAX_PATH * 4];
    DWORD length = 0;
    if (file != INVALID_HANDLE_VALUE) {
        length = GetFinalPathNameByHandleA(file, resolved, sizeof resolved, FILE_NAME_NORMALIZED);
        if (length == 0) why = hostfs::LastErrorText();
        CloseHandle(file);
    } else {
        why = hostfs::LastErrorText();
    }
    if (length == 0 || length >= sizeof resolved) {
        if (reason != nullptr) *reason = why.empty() ? "has a path too long to resolve" : why;
        return false;
    }
    canonical.assign(resolved, length);
    // The final path comes as \\?\C:\...; the plain form is what LoadLibraryA and users take.
    if (canonical.compare(0, 4, "\\\\?\\") == 0 && canonical.compare(4, 4, "UNC\\") != 0) {
        canonical.erase(0, 4);
    }
    return true;
}

bool CheckLibraryFile(const std::string& path, std::string& reason) {
    hostfs::File file;
    uint64_t size = 0;
    return hostfs::OpenRegularWithSize(path, file, size, reason) && CheckPe(file, size, reason);
}

void* OpenLibrary(const std::string& path, std::string* error) {
    std::string reason;
    if (!CheckLibraryFile(path, reason)) {
        if (error != nullptr) *error = reason;
        return nullptr;
    }
    // No error box for a file that is no library: the caller only needs to know it failed.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path.c_str());
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (library == nullptr && error != nullptr) *error = LoaderReason(code);
    return reinterpret_cast<void*>(library);
}

void* FindSymbol(void* library, const char* name) {
    // Cast through the generic function type: the caller knows the real one.
    return reinterpret_cast<void*>(
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(library), name)));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool IsLibraryLoaded(const std::string& path) {
    HMODULE library = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(),
                              &library) != FALSE;
}

}  // namespace hostlib
