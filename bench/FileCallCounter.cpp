// FileCallCounter.cpp - The open functions of the C library, replaced by counting ones that pass
// each call on, and counting wrappers of the Win32 layer's file services.
//
// A function defined in the program takes precedence over the C library's for every shared
// library the program loads (the engine library, the Win32 layer, channel modules), so these
// see their opens too. The C library's own internal opens are not seen; nothing here relies on
// them.
#include "FileCallCounter.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Win32FileApi.h"

namespace {

// Counts file calls in two process-wide totals that only grow, so a stretch of work is measured by
// the difference of two readings. The C open functions are defined here under their own names;
// each adds to the first total and forwards through Next to the definition it hides. For the
// second total, a Win32FileCallCount puts the Counted wrappers into the Win32 layer's call table,
// and they forward to the layer's defaults until its destructor calls Win32Layer_Restore. If a
// default opens its file through one of the replaced functions, both totals rise.
std::atomic<uint64_t> opens{0};
std::atomic<uint64_t> win32Calls{0};

// Relaxed order is enough here, as no other data is published through the counters.
void CountOpen() { opens.fetch_add(1, std::memory_order_relaxed); }
void CountWin32() { win32Calls.fetch_add(1, std::memory_order_relaxed); }

// The C library's function of that name, looked up once.
template <const char* Name, typename Function>
Function Next() {
    // RTLD_NEXT searches the objects after this one, so it finds the function hidden by the
    // replacement; an ordinary lookup could find the replacement itself and recurse without end.
    // Each name has its own instance of the template and so its own static pointer.
    static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, Name));
    return next;
}

// O_TMPFILE is made of several bits and shares one with O_DIRECTORY, so the whole mask is
// compared. Opening a directory with O_RDONLY | O_DIRECTORY therefore gives false, and no mode is
// read.
bool NeedsMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// The optional mode argument of an open, read only when the flags say it was given.
#define IU_READ_MODE(flags, mode)               \
    mode_t mode = 0;                            \
    if (NeedsMode(flags)) {                     \
        va_list arguments;                      \
        va_start(arguments, flags);             \
        mode = va_arg(arguments, unsigned int); \
        va_end(arguments);                      \
    }

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using CreatFunction = int (*)(const char*, mode_t);
using FopenFunction = FILE* (*)(const char*, const char*);
using FortifiedOpenFunction = int (*)(const char*, int);
using FortifiedOpenAtFunction = int (*)(int, const char*, int);

// Named arrays, because a string literal cannot be a template argument; each array selects a
// separate instance of Next.
constexpr char kOpen[] = "open";
constexpr char kOpen64[] = "open64";
constexpr char kOpenAt[] = "openat";
constexpr char kOpenAt64[] = "openat64";
constexpr char kFortifiedOpen[] = "__open_2";
constexpr char kFortifiedOpen64[] = "__open64_2";
constexpr char kFortifiedOpenAt[] = "__openat_2";
constexpr char kCreat[] = "creat";
constexpr char kCreat64[] = "creat64";
constexpr char kFopen[] = "fopen";
constexpr char kFopen64[] = "fopen64";

// ---- Win32 layer wrappers ----

DWORD CountedGetFileAttributes(LPCSTR name) {
    // Counted before the call is forwarded, here and in the wrappers below, so calls that fail
    // count as well.
    CountWin32();
    // Goes through the defaults, because the entry in the table from Win32Layer_Calls leads back
    // to this wrapper while counting is on.
    return Win32Layer_Defaults()->getFileAttributes(name);
}
HANDLE CountedCreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flags, HANDLE templateFile) {
    CountWin32();
    return Win32Layer_Defaults()->createFile(name, access, share, security, disposition, flags,
                                             templateFile);
}
DWORD CountedGetFileSize(HANDLE file, LPDWORD high) {
    CountWin32();
    return Win32Layer_Defaults()->getFileSize(file, high);
}
DWORD CountedSetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method) {
    CountWin32();
    return Win32Layer_Defaults()->setFilePointer(file, distance, high, method);
}
BOOL CountedReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED o) {
    // Counts calls and not bytes: 4096 bytes read at once add 1, in four pieces of 1024 they add
    // 4.
    CountWin32();
    return Win32Layer_Defaults()->readFile(file, buffer, count, got, o);
}
BOOL CountedCloseHandle(HANDLE object) {
    // The handle is not examined, so closing one that is not a file adds to the total too.
    CountWin32();
    return Win32Layer_Defaults()->closeHandle(object);
}
BOOL CountedGetFileTime(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    CountWin32();
    return Win32Layer_Defaults()->getFileTime(file, created, accessed, written);
}
BOOL CountedCreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES security) {
    CountWin32();
    return Win32Layer_Defaults()->createDirectory(name, security);
}

}  // namespace

uint64_t bench::FileOpenCount() { return opens.load(std::memory_order_relaxed); }
uint64_t bench::Win32FileCallTotal() { return win32Calls.load(std::memory_order_relaxed); }

// No tally of living objects is kept and each destructor calls Win32Layer_Restore, so the
// lifetimes of two objects should not overlap.
bench::Win32FileCallCount::Win32FileCallCount() {
    Win32LayerCalls* calls = Win32Layer_Calls();
    calls->getFileAttributes = CountedGetFileAttributes;
    calls->createFile = CountedCreateFile;
    calls->getFileSize = CountedGetFileSize;
    calls->setFilePointer = CountedSetFilePointer;
    calls->readFile = CountedReadFile;
    calls->closeHandle = CountedCloseHandle;
    calls->getFileTime = CountedGetFileTime;
    calls->createDirectory = CountedCreateDirectory;
}

bench::Win32FileCallCount::~Win32FileCallCount() { Win32Layer_Restore(); }

extern "C" {

int open(const char* path, int flags, ...) {
    // Declares mode in this function, left at 0 if the flags ask for none, since reading an
    // argument that was not passed is undefined. It is a macro because va_start works only inside
    // the function that has the variable arguments.
    IU_READ_MODE(flags, mode);
    CountOpen();
    // The mode is passed on in either case; open ignores it unless the flags call for one.
    return Next<kOpen, OpenFunction>()(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    IU_READ_MODE(flags, mode);
    CountOpen();
    return Next<kOpen64, OpenFunction>()(path, flags, mode);
}
int openat(int directory, const char* path, int flags, ...) {
    IU_READ_MODE(flags, mode);
    CountOpen();
    return Next<kOpenAt, OpenAtFunction>()(directory, path, flags, mode);
}
int openat64(int directory, const char* path, int flags, ...) {
    IU_READ_MODE(flags, mode);
    CountOpen();
    return Next<kOpenAt64, OpenAtFunction>()(directory, path, flags, mode);
}
// The fortified forms have no mode parameter, so there is nothing optional to read before
// forwarding.
int __open_2(const char* path, int flags) {
    CountOpen();
    return Next<kFortifiedOpen, FortifiedOpenFunction>()(path, flags);
}
int __open64_2(const char* path, int flags) {
    CountOpen();
    return Next<kFortifiedOpen64, FortifiedOpenFunction>()(path, flags);
}
int __openat_2(int directory, const char* path, int flags) {
    CountOpen();
    return Next<kFortifiedOpenAt, FortifiedOpenAtFunction>()(directory, path, flags);
}
// Needs its own replacement: an open made inside the C library's creat would not pass through the
// functions above and would go uncounted.
int creat(const char* path, mode_t mode) {
    CountOpen();
    return Next<kCreat, CreatFunction>()(path, mode);
}
int creat64(const char* path, mode_t mode) {
    CountOpen();
    return Next<kCreat64, CreatFunction>()(path, mode);
}
FILE* fopen(const char* path, const char* mode) {
    // Counts the attempt, so an fopen of a missing file returns null and still adds 1.
    CountOpen();
    return Next<kFopen, FopenFunction>()(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
    CountOpen();
    return Next<kFopen64, FopenFunction>()(path, mode);
}

}  // extern "C"
