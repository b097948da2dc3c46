// OutputFormat.cpp - TSV and JSON Lines tables.
#include "OutputFormat.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence starting at text[at], or 0 when none starts there.
size_t Utf8Length(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8 either.
    const unsigned char next = length > 1 ? byte(at + 1) : 0;
    if ((length == 2 && lead < 0xC2) || (length == 3 && lead == 0xE0 && next < 0xA0) ||
        (length == 3 && lead == 0xED && next >= 0xA0) ||
        (length == 4 && lead == 0xF0 && next < 0x90) ||
        (length == 4 && (lead > 0xF4 || (lead == 0xF4 && next >= 0x90)))) {
        return 0;
    }
    return length;
}

}  // namespace

bool ParseOutputFormat(const std::string& word, OutputFormat& format) {
    for (OutputFormat candidate : {OutputFormat::Text, OutputFormat::Tsv, OutputFormat::Json}) {
        if (word == OutputFormatName(candidate)) {
            format = candidate;
            return true;
        }
    }
    return false;
}

const char* OutputFormatName(OutputFormat format) {
    switch (format) {
        case OutputFormat::Tsv:
            return "tsv";
        case OutputFormat::Json:
            return "json";
        case OutputFormat::Text:
            break;
    }
    return "text";
}

std::string TsvCell(const std::string& text) {
    std::string cell;
    for (char c : text) {
        switch (c) {
            case '\t':
                cell += "\\t";
                break;
            case '\n':
                cell += "\\n";
                break;
            case '\r':
                cell += "\\r";
                break;
            case '\\':
                cell += "\\\\";
                break;
            default:
                cell += c;
        }
    }
    return cell;
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Length(text, i);
        if (length == 0) {
            json += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
        } else {
            json.append(text, i, length);
        }
        i += length;
    }
    return json + "\"";
}

void WriteMachineTable(std::ostream& out, OutputFormat format,
                       const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) return;
    const std::vector<std::string>& header = rows.front();
    std::string lines;
    for (size_t r = format == OutputFormat::Json ? 1 : 0; r < rows.size(); ++r) {
        std::string line = format == OutputFormat::Json ? "{" : "";
        for (size_t c = 0; c < header.size(); ++c) {
            const std::string cell = c < rows[r].size() ? rows[r][c] : std::string();
            if (format == OutputFormat::Json) {
                line += (c == 0 ? "" : ",") + JsonString(header[c]) + ":" + JsonString(cell);
            } else {
                line += (c == 0 ? "" : "\t") + TsvCell(cell);
            }
        }
        lines += line + (format == OutputFormat::Json ? "}\n" : "\n");
    }
    out << lines;
}
