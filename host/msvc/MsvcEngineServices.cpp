// MsvcEngineServices.cpp - What the MSVC-ABI stand-in engine gives the contract's shared part: a
// feedback area that keeps its last text, message sinks that count and keep their last message,
// storage from the C runtime.
#include "ContractServices.h"
#include "MsvcEngine.h"

extern "C" {
void* malloc(size_t size);
void free(void* block);
}

void* AllocateBytes(size_t size) { return malloc(size > 0 ? size : 1); }
void FreeBytes(void* bytes) { free(bytes); }

namespace {

void CopyText(char* target, int size, const char* text) {
    int i = 0;
    for (; text != nullptr && text[i] != '\0' && i < size - 1; ++i) target[i] = text[i];
    target[i] = '\0';
}

}  // namespace

// Fixed-point with the given decimals (0 to 9), rounded half away from zero; "inf"/"nan" as such.
void MsvcFeedback::FormatFloat(float value, int decimals, char* buffer) {
    if (buffer == nullptr) return;
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    double v = value;
    if (v != v) return CopyText(buffer, kFormatFloatMaxBytes, "nan");
    char text[kFormatFloatMaxBytes];
    int at = 0;
    if (v < 0) {
        text[at++] = '-';
        v = -v;
    }
    if (v > 1e15) return CopyText(buffer, kFormatFloatMaxBytes, at ? "-inf" : "inf");
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const auto scaled = static_cast<unsigned long long>(v * scale + 0.5);
    const unsigned long long whole = scaled / static_cast<unsigned long long>(scale);
    unsigned long long fraction = scaled % static_cast<unsigned long long>(scale);
    char digits[24];
    int count = 0;
    unsigned long long w = whole;
    do {
        digits[count++] = static_cast<char>('0' + w % 10);
        w /= 10;
    } while (w != 0);
    while (count > 0) text[at++] = digits[--count];
    if (decimals > 0) {
        text[at++] = '.';
        for (int i = decimals - 1; i >= 0; --i) {
            text[at + i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        at += decimals;
    }
    text[at] = '\0';
    CopyText(buffer, kFormatFloatMaxBytes, text);
}

bool MsvcFeedback::SetFeedbackText(const char* newText) {
    CopyText(text, kTextSize, newText);
    ++updates;
    return true;
}

void MsvcMessageCounter::Receive(Form, const char* text, const char*, int value) {
    ++count;
    lastValue = value;
    CopyText(lastText, kTextSize, text);
}

ChannelFeedback* NewChannelFeedback() {
    try {
        return new MsvcFeedback();
    } catch (...) {
        return nullptr;
    }
}

DebugMessageReceiver* NewDebugMessageReceiver(const char*) {
    try {
        return new MsvcMessageCounter();
    } catch (...) {
        return nullptr;
    }
}
