// OutputFormat.cpp - TSV and JSON Lines tables.
#include "OutputFormat.h"

#include <nlohmann/json.hpp>

// Converts between format words and OutputFormat values, and writes tables for other programs to
// read. Parsing compares the word with the names the reverse lookup gives, so one switch holds the
// spellings for both directions and case matters. A table is built in memory row by row, TSV cells
// being escaped on the way, and reaches the stream in a single write.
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
    // A value outside the enumeration ends here too, so the result is never null.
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

void WriteMachineTable(std::ostream& out, OutputFormat format,
                       const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) return;
    const std::vector<std::string>& header = rows.front();
    std::string lines;
    // For JSON the header row only supplies the keys, so a table of just a header writes no line.
    for (size_t r = format == OutputFormat::Json ? 1 : 0; r < rows.size(); ++r) {
        std::string line;
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // The header sets the width: with the header {a, b}, the row {1} gets an empty b, and a
        // third cell would be dropped.
        for (size_t c = 0; c < header.size(); ++c) {
            const std::string cell = c < rows[r].size() ? rows[r][c] : std::string();
            if (format == OutputFormat::Json) {
                object[header[c]] = cell;
            } else {
                line += (c == 0 ? "" : "\t") + TsvCell(cell);
            }
        }
        // Bytes that are no UTF-8 are written as U+FFFD.
        if (format == OutputFormat::Json) {
            line = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        }
        lines += line + "\n";
    }
    out << lines;
}
