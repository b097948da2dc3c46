// StandInContractServices.cpp - What the stand-in engine gives the contract's shared part: its
// feedback area, its message sinks' receiver, and its storage.
#include <new>

#include "ContractServices.h"
#include "DebugMessageLog.h"
#include "StandInFeedback.h"

// Every channel of the stand-in engine shows its feedback in one of these.
ChannelFeedback* NewChannelFeedback() {
    try {
        return new StandInFeedback();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Every sink of the stand-in engine keeps a log. Without memory for it the sink drops its
// messages.
DebugMessageReceiver* NewDebugMessageReceiver(const char* sinkName) {
    try {
        return new DebugMessageLog(sinkName);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The stand-in's storage is the program's own operator new, which tests can make fail.
void* AllocateBytes(size_t size) { return ::operator new(size, std::nothrow); }
void FreeBytes(void* bytes) { ::operator delete(bytes); }
