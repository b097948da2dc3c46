// MsvcRuntime.cpp - The little a C++ program or DLL of the MSVC ABI needs from a runtime when
// Microsoft's is not at hand: running the static initializers at start, operator new and delete
// over the C runtime's malloc (ucrtbase), the entry point of a DLL, and the two symbols the
// compiler refers to.
//
// Linked into every program and DLL of the windows-msvc build, which link no default library.
// Exception handling itself is vcruntime140's (the system's DLL): __CxxFrameHandler3 unwinds,
// _CxxThrowException throws.
#include <stddef.h>
#include <stdint.h>

extern "C" {
void* malloc(size_t size);
void free(void* block);
__declspec(dllimport) int __stdcall DisableThreadLibraryCalls(void* module);

// Every floating-point user refers to it; its value is never read.
int _fltused = 0;
}

// The RTTI descriptors of thrown types refer to type_info's virtual table directly;
// vcruntime140 exports it as data only, which a direct reference cannot reach. Nothing calls
// through it: catch (...) compares no types.
extern "C" const void* const kTypeInfoTable[2] __asm__("??_7type_info@@6B@") = {nullptr, nullptr};

// ---- Static initializers: the compiler lists them in .CRT$XCU, between these two marks ----

using Initializer = void (*)();
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const Initializer firstInitializer = nullptr;
__declspec(allocate(".CRT$XCZ")) const Initializer lastInitializer = nullptr;

// Runs the static initializers of this program or DLL (also MsvcProgramEntry.cpp). The linker
// lays the .CRT$XC* sections out in name order; the walk goes by address between the two marks.
void RunInitializers() {
    const auto first = reinterpret_cast<uintptr_t>(&firstInitializer);
    const auto last = reinterpret_cast<uintptr_t>(&lastInitializer);
    for (uintptr_t at = first + sizeof(Initializer); at < last; at += sizeof(Initializer)) {
        const Initializer initializer = *reinterpret_cast<const volatile Initializer*>(at);
        if (initializer != nullptr) initializer();
    }
}

namespace {

// What operator new throws when there is no memory: the callers contain every exception.
struct OutOfMemory {};

}  // namespace

// ---- Allocation ----

void* operator new(size_t size) {
    void* block = malloc(size > 0 ? size : 1);
    if (block == nullptr) throw OutOfMemory();
    return block;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

// ---- Entry points ----

// A DLL's: initializers at load; no thread attach and detach notices.
extern "C" int __stdcall MsvcDllEntry(void* module, unsigned long reason, void*) {
    if (reason == 1) {  // DLL_PROCESS_ATTACH
        DisableThreadLibraryCalls(module);
        RunInitializers();
    }
    return 1;
}
