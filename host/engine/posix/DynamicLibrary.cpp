// DynamicLibrary.cpp - Channel module files on POSIX: ELF shared objects, checked whole, then
// loaded through dlopen.
#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FileSystem.h"
#include "LibraryFileBounds.h"

// The ELF header of the engine library itself, which the linker places at its start: what a
// module must match (class, byte order, machine) to be loadable here.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace hostlib {

namespace {

constexpr char kMissingLibrary[] = ": cannot open shared object file";

bool CheckElf(const hostfs::File& file, uint64_t size, std::string& reason) {
    unsigned char ident[EI_NIDENT] = {};
    if (size < SELFMAG || !ReadExactly(file, 0, ident, SELFMAG) ||
        std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
        reason = "is not a shared object (no ELF header)";
        return false;
    }
    ElfW(Ehdr) header;
    if (size < sizeof header) {
        reason = CutShort(size, "ELF header", sizeof header);
        return false;
    }
    if (!ReadExactly(file, 0, &header, sizeof header)) {
        reason = hostfs::LastErrorText();
        return false;
    }
    const ElfW(Ehdr)& own = __ehdr_start;
    if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS]) {
        reason = std::string("is a ") + (header.e_ident[EI_CLASS] == ELFCLASS32 ? "32" : "64") +
                 "-bit object, and this host loads " +
                 (own.e_ident[EI_CLASS] == ELFCLASS32 ? "32" : "64") + "-bit ones";
        return false;
    }
    if (header.e_ident[EI_DATA] != own.e_ident[EI_DATA] || header.e_machine != own.e_machine) {
        reason = "is built for another machine (ELF machine " + std::to_string(header.e_machine) +
                 ", this host is " + std::to_string(own.e_machine) + ")";
        return false;
    }
    if (header.e_type != ET_DYN) {
        reason = "is not a shared object (ELF type " + std::to_string(header.e_type) + ")";
        return false;
    }
    if (header.e_phnum == 0 || header.e_phnum == PN_XNUM ||
        header.e_phentsize != sizeof(ElfW(Phdr))) {
        reason = "has no program headers this host can read";
        return false;
    }
    uint64_t end = 0;
    if (!InsideFile(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size, end)) {
        reason = CutShort(size, "program header table", end);
        return false;
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadExactly(file, header.e_phoff, segments.data(), segments.size() * sizeof segments[0])) {
        reason = hostfs::LastErrorText();
        return false;
    }
    bool loads = false;
    for (size_t i = 0; i < segments.size(); ++i) {
        const ElfW(Phdr)& segment = segments[i];
        loads = loads || segment.p_type == PT_LOAD;
        if (segment.p_filesz != 0 &&
            !InsideFile(segment.p_offset, segment.p_filesz, 1, size, end)) {
            reason = CutShort(size, "segment " + std::to_string(i), end);
            return false;
        }
    }
    if (!loads) {
        reason = "is not a shared object (it has no segment to load)";
        return false;
    }
    // The section headers are not loaded, but they come last: a copy that lost them is not
    // the file that was built.
    if (header.e_shoff != 0 && header.e_shnum != 0 &&
        !InsideFile(header.e_shoff, header.e_shnum, header.e_shentsize, size, end)) {
        reason = CutShort(size, "section header table", end);
        return false;
    }
    return true;
}

// The directory holding the directory of path: <app> for <app>/channels/module.so.
std::string GrandparentOf(const std::string& path) {
    std::string directory = path.substr(0, path.rfind('/'));
    const size_t slash = directory.rfind('/');
    return slash == std::string::npos ? std::string(".") : directory.substr(0, slash);
}

// dlerror's text for path, without the path it starts with, and with a hint where a library the
// module needs was not found.
std::string LoaderReason(const std::string& path, const char* text) {
    std::string reason = text != nullptr ? text : "the system's loader refused it";
    if (reason.compare(0, path.size() + 2, path + ": ") == 0) reason.erase(0, path.size() + 2);
    const size_t missing = reason.find(kMissingLibrary);
    if (missing != std::string::npos && missing > 0) {
        // Channel modules are linked to find the libraries they need in $ORIGIN/../lib.
        reason += " (it needs " + reason.substr(0, missing) +
                  ": channel modules find the libraries they need in " + GrandparentOf(path) +
                  "/lib, $ORIGIN/../lib, or in the system's library path)";
    }
    return reason;
}

}  // namespace

bool CanonicalRegularFile(const std::string& path, std::string& canonical, std::string* reason) {
    // dlopen would block on a FIFO and run whatever a device yields; only regular files load.
    struct stat st;
    std::string why;
    if (stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
    } else {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) {
            canonical = resolved;
            return true;
        }
        why = std::strerror(errno);
    }
    if (reason != nullptr) *reason = why;
    return false;
}

bool CheckLibraryFile(const std::string& path, std::string& reason) {
    hostfs::File file;
    uint64_t size = 0;
    return hostfs::OpenRegularWithSize(path, file, size, reason) && CheckElf(file, size, reason);
}

void* OpenLibrary(const std::string& path, std::string* error) {
    std::string reason;
    if (!CheckLibraryFile(path, reason)) {
        if (error != nullptr) *error = reason;
        return nullptr;
    }
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) *error = LoaderReason(path, dlerror());
    return library;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

bool IsLibraryLoaded(const std::string& path) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) dlclose(library);
    return library != nullptr;
}

}  // namespace hostlib
