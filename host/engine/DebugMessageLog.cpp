// DebugMessageLog.cpp - The stand-in message sinks' receiver: record, and echo to standard error.
#include "DebugMessageLog.h"

#include <cstdio>
#include <utility>

std::string DebugMessage::ToString() const {
    switch (form) {
        case TextAndInt:
            return text + " " + std::to_string(value);
        case TwoTexts:
            return text + " " + secondText;
        case Text:
        default:
            return text;
    }
}

void DebugMessageLog::Receive(Form form, const char* text, const char* secondText, int value) {
    DebugMessage m;
    m.form = static_cast<DebugMessage::Form>(form);
    m.text = text;
    if (form == TwoTexts) m.secondText = secondText;
    if (form == TextAndInt) m.value = value;
    if (echo) std::fprintf(stderr, "[sink %s] %s\n", name.c_str(), m.ToString().c_str());
    received.push_back(std::move(m));
}

namespace {

DebugMessageLog* LogOf(DebugMessageReceiver* receiver) {
    return static_cast<DebugMessageLog*>(receiver);
}

}  // namespace

const DebugMessageList& ShowDebugMessage::Messages() const {
    static const DebugMessageList none;
    return receiver != nullptr ? LogOf(receiver)->received : none;
}

void ShowDebugMessage::Clear() {
    if (receiver != nullptr) LogOf(receiver)->received.clear();
}

void ShowDebugMessage::SetEcho(bool on) {
    if (receiver != nullptr) LogOf(receiver)->echo = on;
}
