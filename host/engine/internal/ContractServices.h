// ContractServices.h - What the contract's shared part (ContractBases.cpp, ShowDebugMessage.cpp,
// Zem_List.cpp, FileTransfer.cpp) takes from the engine library it is built into: each engine has
// its own kinds of feedback area and of message receiver, its own storage and its own files.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vantor/Channel.h"
#include "vantor/FileTransfer.h"
#include "vantor/ShowDebugMessage.h"

// A new feedback area for a channel, owned by the channel; null when none can be had.
ChannelFeedback* NewChannelFeedback();
// The receiver for a new message sink of that name, owned by the sink, or null.
DebugMessageReceiver* NewDebugMessageReceiver(const char* sinkName);
// Opens the regular file at path for a whole read (below 2 GiB) and gives its size; null when it
// cannot. ReadWholeAndClose then reads it into bytes, exactly size of them (false when that
// fails, the file changed meanwhile, or bytes is null), and closes and frees it in every case.
EngineFile* OpenWholeFile(const char* path, int& size);
bool ReadWholeAndClose(EngineFile* file, void* bytes, int size);
// Starts a save: a new temporary file beside target, nothing replaced yet; null when it cannot
// be made (the reason is the system's last error).
EngineFile* BeginFileBeside(const char* target);
bool WriteToFile(EngineFile& file, const void* data, int size);
// Ends a save and frees file. With keep, the file is made durable and replaces its target: true
// when all of that held. Without keep, or when any of it failed, the temporary file is removed
// and the system's last error is left as the failure set it.
bool EndFile(EngineFile* file, bool keep);
// Storage of the given size, or null when there is none; given back with FreeBytes.
void* AllocateBytes(size_t size);
void FreeBytes(void* bytes);
