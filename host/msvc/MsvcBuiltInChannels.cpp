// MsvcBuiltInChannels.cpp - The directory lister of the MSVC-ABI stand-in engine.
#include "MsvcBuiltInChannels.h"

#include "Win32FileApi.h"

namespace {

// Lists one directory into fixed tables through the Win32 find functions. FindData has the layout
// that FindFirstFileA and FindNextFileA fill in, so its fields must keep their order and sizes.
// SetExtensionFilter comes before ReadDirectory, which sorts the entries into the file or the
// directory table; the getters then read those tables until the next ReadDirectory overwrites
// them.
struct FindData {  // WIN32_FIND_DATAA
    DWORD attributes;
    FILETIME creation, lastAccess, lastWrite;
    DWORD sizeHigh, sizeLow, reserved0, reserved1;
    char name[260];
    char alternateName[14];
};

}  // namespace

extern "C" {
__declspec(dllimport) HANDLE __stdcall FindFirstFileA(LPCSTR pattern, FindData* data);
__declspec(dllimport) BOOL __stdcall FindNextFileA(HANDLE find, FindData* data);
__declspec(dllimport) BOOL __stdcall FindClose(HANDLE find);
}

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when name ends in "." and the extension, letters compared without case.
bool HasExtension(const char* name, const char* extension) {
    int n = 0;
    int e = 0;
    while (name[n] != '\0') ++n;
    while (extension[e] != '\0') ++e;
    // The length test comes first so that the index of the dot cannot go negative. For "a.CGR" and
    // "CGR", n is 5 and e is 3, so the dot is looked for at name[1].
    if (n < e + 1 || name[n - e - 1] != '.') return false;
    for (int i = 0; i < e; ++i) {
        if (Lower(name[n - e + i]) != Lower(extension[i])) return false;
    }
    return true;
}

void CopyName(char* target, const char* name, int size) {
    int i = 0;
    for (; name[i] != '\0' && i < size - 1; ++i) target[i] = name[i];
    target[i] = '\0';
}

}  // namespace

MsvcDirectoryList::MsvcDirectoryList() : files{}, directories{} {}

void MsvcDirectoryList::SetExtensionFilter(const char* filter) {
    // Here extension is the member array, so sizeof gives its 16 bytes and a longer filter is cut
    // to 15 characters.
    CopyName(extension, filter != nullptr ? filter : "", sizeof extension);
}

bool MsvcDirectoryList::ReadDirectory(const char* searchPattern) {
    fileCount = directoryCount = 0;
    FindData data;
    HANDLE find = FindFirstFileA(searchPattern, &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        const bool dots = data.name[0] == '.' &&
                          (data.name[1] == '\0' || (data.name[1] == '.' && data.name[2] == '\0'));
        // In a do-while loop, continue goes to the FindNextFileA condition, so skipping an entry
        // still moves the search on.
        if (dots) continue;
        if ((data.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (directoryCount < kMaxNames)
                CopyName(directories[directoryCount++], data.name, kNameSize);
        } else if (HasExtension(data.name, extension) && fileCount < kMaxNames) {
            CopyName(files[fileCount++], data.name, kNameSize);
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
}

const char* MsvcDirectoryList::GetListedFileName(int index) {
    return index >= 0 && index < fileCount ? files[index] : nullptr;
}

const char* MsvcDirectoryList::GetListedDirectoryName(int index) {
    return index >= 0 && index < directoryCount ? directories[index] : nullptr;
}
