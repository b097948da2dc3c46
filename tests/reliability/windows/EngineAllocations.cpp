// EngineAllocations.cpp - On Windows the engine DLL links a C++ runtime of its own, whose
// operator new calls the C runtime's malloc through the DLL's import table: that entry is
// pointed at a malloc that refuses what the program's failing allocations refuse when its
// caller is that operator new, as on POSIX, where only operator new is replaced. (Other callers
// of malloc in the runtime, such as the one that allocates the exception object, keep theirs.)
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FailingAllocations.h"
#include "vantor/Zem_List.h"

namespace {

using Malloc = void* (*)(std::size_t);

Malloc systemMalloc = nullptr;
bool (*refuseAllocation)(std::size_t) = nullptr;
// Where the DLL's operator new calls malloc, learnt from the first large allocation of a growing
// row while learning is set.
void* operatorNewCall = nullptr;
bool learning = false;

void* RefusingMalloc(std::size_t size) {
    void* const caller = __builtin_return_address(0);
    if (learning && size >= 4096 && operatorNewCall == nullptr) operatorNewCall = caller;
    if (caller == operatorNewCall && refuseAllocation(size)) return nullptr;
    return systemMalloc(size);
}

// Points module's import of function at replacement; returns what it pointed at, or null when
// the module imports no such function by name.
void* ReplaceImport(HMODULE module, const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        const DWORD namesAt =
            library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &protection)) {
                return nullptr;
            }
            void* previous = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return previous;
        }
    }
    return nullptr;
}

}  // namespace

void RouteEngineAllocations(bool (*refuse)(std::size_t)) {
    const HMODULE engine = GetModuleHandleA("libvantor.dll");
    if (engine == nullptr || systemMalloc != nullptr) return;
    refuseAllocation = refuse;
    systemMalloc = std::malloc;  // the C runtime both share
    ReplaceImport(engine, "malloc", reinterpret_cast<void*>(&RefusingMalloc));
    learning = true;
    {
        Zem_List row;
        for (intptr_t n = 1; n <= 1024; ++n) row.AddItem(reinterpret_cast<void*>(n));
    }
    learning = false;
}
