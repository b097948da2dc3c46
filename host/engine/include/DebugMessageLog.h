// DebugMessageLog.h - The stand-in engine's receiver of a message sink: keeps every message it
// receives (tests and the host program read them) and echoes it to standard error unless echo
// is switched off.
#pragma once

#include <string>
#include <vector>

#include "vantor/ShowDebugMessage.h"

// One message as a sink received it, in the form it was called with.
struct VANTOR_API DebugMessage {
    // The receiver's forms, by the same values.
    enum Form { Text, TextAndInt, TwoTexts };

    Form form = Text;
    std::string text;
    std::string secondText;  // TwoTexts only
    int value = 0;           // TextAndInt only

    // The message as one readable line.
    std::string ToString() const;
};

// What ShowDebugMessage::Messages returns: the messages in the order received.
static_assert(static_cast<int>(DebugMessage::TwoTexts) == DebugMessageReceiver::TwoTexts &&
                  static_cast<int>(DebugMessage::TextAndInt) == DebugMessageReceiver::TextAndInt,
              "a message keeps the form it was received in");

class DebugMessageList : public std::vector<DebugMessage> {};

class VANTOR_API DebugMessageLog final : public DebugMessageReceiver {
public:
    explicit DebugMessageLog(const char* sinkName) : name(sinkName) {}
    void Receive(Form form, const char* text, const char* secondText, int value) override;

    DebugMessageList received;
    bool echo = true;

private:
    std::string name;
};
