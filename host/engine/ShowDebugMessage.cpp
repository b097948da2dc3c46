// ShowDebugMessage.cpp - The stand-in message sinks: record, and echo to standard error.
#include "vantor/ShowDebugMessage.h"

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

ShowDebugMessage::ShowDebugMessage(const char* sinkName) : name(sinkName ? sinkName : "") {}

void ShowDebugMessage::operator()(const char* text) {
    DebugMessage m;
    m.text = text ? text : "";
    Receive(std::move(m));
}

void ShowDebugMessage::operator()(const char* text, int value) {
    DebugMessage m;
    m.form = DebugMessage::TextAndInt;
    m.text = text ? text : "";
    m.value = value;
    Receive(std::move(m));
}

void ShowDebugMessage::operator()(const char* text, const char* secondText) {
    DebugMessage m;
    m.form = DebugMessage::TwoTexts;
    m.text = text ? text : "";
    m.secondText = secondText ? secondText : "(null)";
    Receive(std::move(m));
}

void ShowDebugMessage::Receive(DebugMessage message) {
    if (echo) std::fprintf(stderr, "[sink %s] %s\n", name.c_str(), message.ToString().c_str());
    received.push_back(std::move(message));
}
