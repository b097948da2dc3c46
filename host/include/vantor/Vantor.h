// Vantor.h - The whole engine library contract that modules are written against.
#pragma once

#include "vantor/Channel.h"
#include "vantor/ChannelGroup.h"
#include "vantor/Engine.h"
#include "vantor/FileTransfer.h"
#include "vantor/Guid.h"
#include "vantor/HostChannels.h"
#include "vantor/ObjectModel.h"
#include "vantor/Platform.h"
#include "vantor/ShowDebugMessage.h"
#include "vantor/Zem_List.h"
