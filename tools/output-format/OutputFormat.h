// OutputFormat.h - Tables as programs read them, for vantor-host and vantor-defs alike: TSV with
// a header line, or JSON Lines (one object a row, keyed by the header's names).
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum class OutputFormat { Text, Tsv, Json };

// "text", "tsv" or "json"; false for any other word.
bool ParseOutputFormat(const std::string& word, OutputFormat& format);
const char* OutputFormatName(OutputFormat format);

// A TSV cell: tab, line feed, carriage return and backslash written \t, \n, \r and \\.
std::string TsvCell(const std::string& text);

// rows[0] is the header. Tsv: the header and every row, cells escaped. Json: one object per
// row below the header, every value a string (bytes that are no UTF-8 written as U+FFFD). Text
// is the tools' own and is not written here.
void WriteMachineTable(std::ostream& out, OutputFormat format,
                       const std::vector<std::vector<std::string>>& rows);
