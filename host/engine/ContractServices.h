// ContractServices.h - What the contract's shared part (ContractBases.cpp, ShowDebugMessage.cpp)
// takes from the engine library it is built into: each engine has its own kinds of feedback area
// and of message receiver.
#pragma once

#include <stddef.h>

#include "vantor/Channel.h"
#include "vantor/ShowDebugMessage.h"

// A new feedback area for a channel, owned by the channel; null when none can be had.
ChannelFeedback* NewChannelFeedback();
// The receiver for a new message sink of that name, owned by the sink, or null.
DebugMessageReceiver* NewDebugMessageReceiver(const char* sinkName);
// Storage of the given size, or null when there is none; given back with FreeBytes.
void* AllocateBytes(size_t size);
void FreeBytes(void* bytes);
