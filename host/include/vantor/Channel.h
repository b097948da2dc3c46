// Channel.h - The bases of every channel (DllInterface, Zem_Channel), the channel type descriptor
// and the feedback area a channel shows its status in.
//
// The order of Zem_Channel's virtual operations is part of the engine's binary interface: modules
// derive from it and other modules call by position. Never reorder; only append in derived classes.
#pragma once

#include <stdint.h>

#include "vantor/Export.h"
#include "vantor/Guid.h"

class EngineInterface;
class Zem_ChannelGroup;
class Zem_List;
class ZemFileLoader;
class ZemFileSaver;
struct ChildInfo;
struct ContextRenderCount;

// Channel type descriptor, as a module's GetType hands it to the engine.
struct VANTOR_API ChannelType {
    static constexpr int kNameSize = 64;

    ChannelType();

    char channelName[kNameSize];  // zero-ended type name
    GUID typeGuid;                // first GUID
    GUID channelTypeGuid;         // second GUID: the type identity that channels are compared by
    uint32_t reserved;            // not set by modules
    int32_t propertyFlags;        // first integer
    int32_t category;             // second integer
    int32_t version;              // third integer
};

// A channel's feedback area: a line of text the host shows beside the channel.
class VANTOR_API ChannelFeedback {
public:
    // FormatFloat writes at most this many bytes, the ending zero included.
    static constexpr int kFormatFloatMaxBytes = 32;

    virtual ~ChannelFeedback();
    // Writes the value's text, zero-ended, at the start of buffer (never more than
    // kFormatFloatMaxBytes bytes).
    virtual void FormatFloat(float value, int decimals, char* buffer) = 0;
    // Shows text as the channel's feedback. Returns false when the text could not be taken.
    virtual bool SetFeedbackText(const char* text) = 0;
};

// Root of everything a module hands to the engine.
class VANTOR_API DllInterface {
public:
    DllInterface() = default;
    DllInterface(const DllInterface&) = delete;
    DllInterface& operator=(const DllInterface&) = delete;
    virtual ~DllInterface();
};

// Base of every channel. The defaults do nothing, or report what the engine set.
class VANTOR_API Zem_Channel : public DllInterface {
public:
    static constexpr int kNameSize = 64;

    Zem_Channel();
    ~Zem_Channel() override;

    // Virtual table, in binary-interface order.
    virtual void CallChannel();
    virtual void OneTimeInitialize();
    virtual void DoEvent(int event, uint64_t argument);
    virtual ChannelType GetChannelType();
    virtual bool SaveChannel(ZemFileSaver& saver);
    virtual bool LoadChannel(ZemFileLoader& loader, Zem_ChannelGroup* group);
    virtual void SetChannelInterfaceType(int interfaceType);
    virtual Zem_Channel* GetChannelFromChannel(Zem_Channel* channel, ChildInfo* info);
    virtual uint32_t GetTimeStamp();
    virtual void SetTimeStamp();
    virtual void DoDependencyInit(Zem_List* dependencies);
    virtual void CheckIndexNrRemoval(int index);
    virtual Zem_Channel* GetInternalChild(int index);
    virtual void CheckPublicChannelInstanceRemoval(Zem_Channel* channel, int index);
    virtual void AddMetaData(ZemFileSaver& saver);
    virtual void SetChannelGroup(Zem_ChannelGroup* group);
    virtual ChannelFeedback* GetFeedbackClass();
    virtual void SetContextRenderCountName(char* name);
    virtual ContextRenderCount* GetContextRenderCountName();

    // Non-virtual services of the base.
    void SetChannelName(const char* name);  // cut to kNameSize - 1 characters
    const char* GetChannelName() const { return channelName; }
    Zem_ChannelGroup* GetChannelGroup() const { return channelGroup; }
    // The engine records the type a channel was created as; GetChannelType reports it.
    void SetChannelTypeDescriptor(const ChannelType& type);

    EngineInterface* engine;  // the owning engine; globalEngine at construction

protected:
    char channelName[kNameSize];
    Zem_ChannelGroup* channelGroup;
    ChannelType channelType;
    uint32_t timeStamp;
    ChannelFeedback* feedback;  // created on first GetFeedbackClass, owned
};
