// ShowDebugMessage.cpp - The engine's message sinks: each message goes to the sink's receiver.
//
// Part of the contract every module links: no C++ library.
#include "vantor/ShowDebugMessage.h"

#include "ContractServices.h"

DebugMessageReceiver::~DebugMessageReceiver() = default;

ShowDebugMessage::ShowDebugMessage(const char* sinkName) : name{}, receiver(nullptr) {
    for (int i = 0; sinkName != nullptr && sinkName[i] != '\0' && i < kNameSize - 1; ++i) {
        name[i] = sinkName[i];
    }
    receiver = NewDebugMessageReceiver(name);
}

ShowDebugMessage::~ShowDebugMessage() { delete receiver; }

void ShowDebugMessage::operator()(const char* text) {
    if (receiver != nullptr) receiver->Receive(DebugMessageReceiver::Text, text ? text : "", "", 0);
}

void ShowDebugMessage::operator()(const char* text, int value) {
    if (receiver != nullptr) {
        receiver->Receive(DebugMessageReceiver::TextAndInt, text ? text : "", "", value);
    }
}

void ShowDebugMessage::operator()(const char* text, const char* secondText) {
    if (receiver != nullptr) {
        receiver->Receive(DebugMessageReceiver::TwoTexts, text ? text : "",
                          secondText ? secondText : "(null)", 0);
    }
}
