// ContractBases.cpp - The engine library's base classes: their default behaviour, and globalEngine.
//
// Part of the contract every module links: no C++ library.
#include "ContractServices.h"
#include "vantor/Vantor.h"

extern "C" {
EngineInterface* globalEngine = nullptr;
}

ChannelType::ChannelType()
    : channelName{},
      typeGuid{},
      channelTypeGuid{},
      reserved(0),
      propertyFlags(0),
      category(0),
      version(0) {}

ChannelFeedback::~ChannelFeedback() = default;
DllInterface::~DllInterface() = default;
Zem_ChannelGroup::~Zem_ChannelGroup() = default;
Zem_ChannelManager::~Zem_ChannelManager() = default;

EngineInterface::EngineInterface()
    : channelManager(nullptr), messageSinkA("A"), messageSinkB("B"), messageSinkC("C") {}
EngineInterface::~EngineInterface() = default;

Zem_Channel::Zem_Channel()
    : engine(globalEngine),
      channelName{},
      channelGroup(nullptr),
      channelType(),
      timeStamp(0),
      feedback(nullptr) {}

Zem_Channel::~Zem_Channel() { delete feedback; }

void Zem_Channel::CallChannel() {}
void Zem_Channel::OneTimeInitialize() {}
void Zem_Channel::DoEvent(int, uint64_t) {}
ChannelType Zem_Channel::GetChannelType() { return channelType; }
bool Zem_Channel::SaveChannel(ZemFileSaver&) { return true; }
bool Zem_Channel::LoadChannel(ZemFileLoader&, Zem_ChannelGroup*) { return true; }
void Zem_Channel::SetChannelInterfaceType(int) {}
Zem_Channel* Zem_Channel::GetChannelFromChannel(Zem_Channel*, ChildInfo*) { return nullptr; }
uint32_t Zem_Channel::GetTimeStamp() { return timeStamp; }
void Zem_Channel::SetTimeStamp() { ++timeStamp; }
void Zem_Channel::DoDependencyInit(Zem_List*) {}
void Zem_Channel::CheckIndexNrRemoval(int) {}
Zem_Channel* Zem_Channel::GetInternalChild(int) { return nullptr; }
void Zem_Channel::CheckPublicChannelInstanceRemoval(Zem_Channel*, int) {}
void Zem_Channel::AddMetaData(ZemFileSaver&) {}
void Zem_Channel::SetChannelGroup(Zem_ChannelGroup* group) { channelGroup = group; }

ChannelFeedback* Zem_Channel::GetFeedbackClass() {
    if (feedback == nullptr) feedback = NewChannelFeedback();
    return feedback;
}

void Zem_Channel::SetContextRenderCountName(char*) {}
ContextRenderCount* Zem_Channel::GetContextRenderCountName() { return nullptr; }

void Zem_Channel::SetChannelName(const char* name) {
    int length = 0;
    for (; name != nullptr && name[length] != '\0' && length < kNameSize - 1; ++length) {
        channelName[length] = name[length];
    }
    for (; length < kNameSize; ++length) channelName[length] = '\0';
}

void Zem_Channel::SetChannelTypeDescriptor(const ChannelType& type) { channelType = type; }
