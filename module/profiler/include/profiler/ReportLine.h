// ReportLine.h - The fixed buffer one profiler report is built in, with its bounded append.
//
// Nothing here allocates: a report is built on the stack at every frame end that reports.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/Bytes.h"
#include "vantor/Channel.h"

class ReportLine {
public:
    static constexpr size_t kBufferSize = 200;  // the report's buffer
    static constexpr size_t kCapacity = 199;  // what the bounded append fills, ending zero included
    static constexpr size_t kMaxLength = kCapacity - 1;

    // FormatFloat takes no size and writes the report's first piece straight into the buffer.
    static_assert(kBufferSize >= ChannelFeedback::kFormatFloatMaxBytes,
                  "FormatFloat's text must fit the report buffer");
    static_assert(kCapacity <= kBufferSize, "the bounded append stays within the buffer");

    ReportLine() { text[0] = '\0'; }

    // Where the first piece is written (FormatFloat's buffer); call Adopt afterwards.
    char* Start() { return text; }
    // Takes what was written at Start as the text so far, cut to kMaxLength characters.
    void Adopt() {
        const void* end = FindByte(text, '\0', kMaxLength);
        length =
            end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : kMaxLength;
        text[length] = '\0';
    }

    // Appends piece whole if it fits, else as much as fits; a full line takes nothing more.
    void Append(const char* piece) {
        while (*piece != '\0' && length < kMaxLength) text[length++] = *piece++;
        text[length] = '\0';
    }

    // Appends value in decimal: a minus sign ahead of a negative value, no leading zeros.
    void AppendDecimal(int32_t value) {
        char digits[12];  // "-2147483648" and the ending zero
        char* at = digits + sizeof digits;
        *--at = '\0';
        // In unsigned arithmetic the magnitude of INT32_MIN is representable.
        uint32_t magnitude =
            value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        do {
            *--at = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) *--at = '-';
        Append(at);
    }

    const char* Text() const { return text; }
    size_t Length() const { return length; }

private:
    char text[kBufferSize];
    size_t length = 0;
};
