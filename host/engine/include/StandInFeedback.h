// StandInFeedback.h - The stand-in host's feedback area: keeps the last text a channel was given.
#pragma once

#include <string>

#include "vantor/Channel.h"

class VANTOR_API StandInFeedback : public ChannelFeedback {
public:
    // Fixed-point with the given number of decimals; exponent form where that would not fit in
    // kFormatFloatMaxBytes bytes. Never writes more than kFormatFloatMaxBytes bytes.
    void FormatFloat(float value, int decimals, char* buffer) override;
    bool SetFeedbackText(const char* text) override;

    const std::string& GetFeedbackText() const { return text; }
    int GetUpdateCount() const { return updates; }

private:
    std::string text;
    int updates = 0;
};
