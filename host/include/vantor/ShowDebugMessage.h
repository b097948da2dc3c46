// ShowDebugMessage.h - One of the engine's message sinks: called like a function with a text.
//
// A sink hands each message to its receiver, which the engine library provides (the stand-in
// engine's records what it got and echoes it; see its DebugMessageLog.h).
#pragma once

#include "vantor/Export.h"

class DebugMessageList;

// What a sink passes its messages on to. The sink owns it.
class VANTOR_API DebugMessageReceiver {
public:
    enum Form { Text, TextAndInt, TwoTexts };

    virtual ~DebugMessageReceiver();
    // secondText is set for TwoTexts only, value for TextAndInt only; texts are never null.
    virtual void Receive(Form form, const char* text, const char* secondText, int value) = 0;
};

class VANTOR_API ShowDebugMessage {
public:
    static constexpr int kNameSize = 8;

    // The receiver comes from the engine library, which has its own kind.
    explicit ShowDebugMessage(const char* sinkName);
    ShowDebugMessage(const ShowDebugMessage&) = delete;
    ShowDebugMessage& operator=(const ShowDebugMessage&) = delete;
    ~ShowDebugMessage();

    void operator()(const char* text);
    void operator()(const char* text, int value);
    void operator()(const char* text, const char* secondText);

    const char* Name() const { return name; }
    DebugMessageReceiver* GetReceiver() const { return receiver; }

    // The stand-in engine's record of what the sink received (defined by the stand-in engine
    // library, whose receiver keeps it; DebugMessageLog.h).
    const DebugMessageList& Messages() const;
    void Clear();
    void SetEcho(bool on);

private:
    char name[kNameSize];            // cut to kNameSize - 1 characters
    DebugMessageReceiver* receiver;  // owned; null when the engine had none to give
};
