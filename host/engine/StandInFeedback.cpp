// StandInFeedback.cpp - Number formatting and text keeping for the stand-in feedback area.
#include "StandInFeedback.h"

#include <cstdio>
#include <cstring>

void StandInFeedback::FormatFloat(float value, int decimals, char* buffer) {
    if (buffer == nullptr) return;
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    char scratch[64];
    int length =
        std::snprintf(scratch, sizeof scratch, "%.*f", decimals, static_cast<double>(value));
    if (length < 0 || length >= kFormatFloatMaxBytes) {
        length =
            std::snprintf(scratch, sizeof scratch, "%.*e", decimals, static_cast<double>(value));
    }
    if (length < 0) length = 0;
    if (length > kFormatFloatMaxBytes - 1) length = kFormatFloatMaxBytes - 1;
    std::memcpy(buffer, scratch, static_cast<size_t>(length));
    buffer[length] = '\0';
}

bool StandInFeedback::SetFeedbackText(const char* newText) {
    text = newText != nullptr ? newText : "";
    ++updates;
    return true;
}
