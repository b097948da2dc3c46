// ModuleEntry.h - The module's two entry points, as the host finds them by their plain names.
#pragma once

#include "module/ModuleExport.h"
#include "vantor/Channel.h"

extern "C" {
// Describes the InterfaceUnique channel type. Every call rewrites the module's fields of the one
// static descriptor and returns it; the descriptor belongs to the module.
ORU_EXPORT ChannelType* GetType();
// Creates a new InterfaceUnique channel, owned by the caller; null when no memory is left.
ORU_EXPORT Zem_Channel* InitDLL();
}
