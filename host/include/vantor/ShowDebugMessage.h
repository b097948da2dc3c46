// ShowDebugMessage.h - One of the engine's message sinks: called like a function with a text.
#pragma once

#include <string>
#include <vector>

#include "vantor/Export.h"

// One message as a sink received it, in the form it was called with.
struct VANTOR_API DebugMessage {
    enum Form { Text, TextAndInt, TwoTexts };
    Form form = Text;
    std::string text;
    std::string secondText;  // TwoTexts only
    int value = 0;           // TextAndInt only

    // The message as one readable line.
    std::string ToString() const;
};

// The stand-in sinks keep every message they receive (tests and the host program read them) and
// echo it to standard error unless echo is switched off.
class VANTOR_API ShowDebugMessage {
public:
    explicit ShowDebugMessage(const char* sinkName);

    void operator()(const char* text);
    void operator()(const char* text, int value);
    void operator()(const char* text, const char* secondText);

    const std::vector<DebugMessage>& Messages() const { return received; }
    void Clear() { received.clear(); }
    void SetEcho(bool on) { echo = on; }
    const char* Name() const { return name.c_str(); }

private:
    void Receive(DebugMessage message);

    std::string name;
    std::vector<DebugMessage> received;
    bool echo = true;
};
