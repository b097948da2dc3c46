// MsvcTestFiles.cpp - Standard output and the stamped test tree of the MSVC-ABI host test.
#include "MsvcTestFiles.h"

#include "MsvcTestObjects.h"

extern "C" {
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE, const void*, DWORD, LPDWORD, LPOVERLAPPED);
__declspec(dllimport) BOOL __stdcall DeleteFileA(LPCSTR);
__declspec(dllimport) DWORD __stdcall GetCurrentDirectoryA(DWORD size, char* buffer);
}

namespace {

constexpr DWORD kStandardOutput = static_cast<DWORD>(-11);
constexpr char kTrailerMarker[] = "7E93C628-1E42-44C7-B242-3565000C61D5";

int Length(const char* text) {
    int n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// target = the parts joined; false when they do not fit.
bool Join(char* target, int size, const char* a, const char* b, const char* c = "") {
    const char* parts[] = {a, b, c};
    int at = 0;
    for (const char* part : parts) {
        for (int i = 0; part[i] != '\0'; ++i) {
            if (at == size - 1) return false;
            target[at++] = part[i];
        }
    }
    target[at] = '\0';
    return true;
}

bool WriteWhole(const char* path, const void* bytes, int size) {
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) &&
                    written == static_cast<DWORD>(size);
    return CloseHandle(file) && ok;
}

// A group file: its text, then the 53-byte trailer (marker, zero, the group's GUID).
bool WriteGroupFile(const char* path, const char* text, const GUID& group) {
    char bytes[512];
    const int length = Length(text);
    if (length + 53 > static_cast<int>(sizeof bytes)) return false;
    for (int i = 0; i < length; ++i) bytes[i] = text[i];
    for (int i = 0; i < 36; ++i) bytes[length + i] = kTrailerMarker[i];
    bytes[length + 36] = '\0';
    const char* guid = reinterpret_cast<const char*>(&group);
    for (int i = 0; i < 16; ++i) bytes[length + 37 + i] = guid[i];
    return WriteWhole(path, bytes, length + 53);
}

bool MakeDirectory(const char* path) {
    return CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

void Say(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(kStandardOutput), text, static_cast<DWORD>(Length(text)), &written,
              nullptr);
}

void SayNumber(int value) {
    char digits[12];
    int at = 11;
    digits[at] = '\0';
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[--at] = '-';
    Say(digits + at);
}

bool MakeTestTree(TestTree& tree) {
    char root[TestTree::kPathSize];
    const DWORD length = GetCurrentDirectoryA(sizeof root, root);
    if (length == 0 || length >= sizeof root - 40) return false;
    char include[TestTree::kPathSize];
    char project[TestTree::kPathSize];
    char projectInclude[TestTree::kPathSize];
    const bool named = Join(tree.application, TestTree::kPathSize, root, "\\app") &&
                       Join(tree.modulePath, TestTree::kPathSize, IU_MODULE_PATH, "") &&
                       Join(include, TestTree::kPathSize, tree.application, "\\Include") &&
                       Join(tree.hostFile, TestTree::kPathSize, include, "\\Lib.CGR") &&
                       Join(project, TestTree::kPathSize, root, "\\project") &&
                       Join(tree.projectFile, TestTree::kPathSize, project, "\\Project.CGR") &&
                       Join(projectInclude, TestTree::kPathSize, project, "\\Include") &&
                       Join(tree.projectCopy, TestTree::kPathSize, projectInclude, "\\Lib.CGR");
    if (!named) return false;
    DeleteFileA(tree.projectCopy);
    return MakeDirectory(tree.application) && MakeDirectory(include) && MakeDirectory(project) &&
           WriteGroupFile(tree.hostFile, "Guid = library\nInterface Lamp\n", kLibraryGroup) &&
           WriteGroupFile(tree.projectFile, "Guid = project\n", kProjectGroup);
}

bool SameFileBytes(const char* a, const char* b) {
    ZemFileLoader first;
    ZemFileLoader second;
    if (!first.LoadFile(a) || !second.LoadFile(b)) return false;
    if (first.GetBufferSize() != second.GetBufferSize()) return false;
    const auto* x = static_cast<const unsigned char*>(first.GetBuffer());
    const auto* y = static_cast<const unsigned char*>(second.GetBuffer());
    for (int i = 0; i < first.GetBufferSize(); ++i) {
        if (x[i] != y[i]) return false;
    }
    return true;
}
