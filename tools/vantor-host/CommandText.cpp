// CommandText.cpp - Tables, counted nouns, quoted texts, numbers and item names for the
// answers of vantor-host's commands.
#include "CommandText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "SampleObjectModel.h"
#include "StandInFeedback.h"

void PrintTable(std::ostream& out, const Rows& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    for (const auto& row : rows) {
        std::string line = " ";
        for (size_t c = 0; c < row.size(); ++c) {
            line += " " + row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 1, ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << "\n";
    }
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Counted(long count, const std::string& noun, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

std::string NameOr(const char* name, const std::string& otherwise) {
    return name != nullptr && *name != '\0' ? name : otherwise;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string TypedText(const std::string& text) {
    std::string typed = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') typed += '\\';
        typed += c;
    }
    return typed + "\"";
}

std::string ValueText(const MemberValue& value) {
    return value.GetKind() == MemberKind::Text ? TypedText(value.ToText()) : value.ToText();
}

bool ParseNumber(const std::string& text, long minimum, long maximum, const char* what, long& value,
                 std::string& error) {
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    const bool digits = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                                          (text[0] == '-' && text.size() > 1));
    if (!digits || end == nullptr || *end != '\0' || errno == ERANGE || parsed < minimum ||
        parsed > maximum) {
        error = std::string(what) + " must be a whole number from " + std::to_string(minimum) +
                " to " + std::to_string(maximum) + ", not " + Quoted(text);
        return false;
    }
    value = parsed;
    return true;
}

bool SameDef(const InterfaceDef& a, const InterfaceDef& b) {
    return GuidEquals(a.groupGuid, b.groupGuid) && GuidEquals(a.itemGuid, b.itemGuid);
}

ClassDef AsClassDef(const InterfaceDef& def) { return ClassDef{def.groupGuid, def.itemGuid}; }

std::string FileStem(const char* path) {
    if (path == nullptr) return std::string();
    return std::filesystem::path(path).stem().string();
}

std::string ItemName(Interface* item) {
    Zem_Channel* channel = item != nullptr ? item->GetInterfaceChannel() : nullptr;
    return channel != nullptr ? NameOr(channel->GetChannelName(), kUnnamed) : kUnnamed;
}

std::string ClassName(InterfaceCombination* item) {
    auto* channel = dynamic_cast<ClassChannel*>(item);
    return channel != nullptr ? NameOr(channel->GetChannelName(), kUnnamed) : kUnnamed;
}

const char* GroupFileOf(Zem_Channel* channel) {
    Zem_ChannelGroup* group = channel != nullptr ? channel->GetChannelGroup() : nullptr;
    return group != nullptr ? group->GetFileName() : nullptr;
}

bool WrittenFeedback(Zem_Channel* channel, std::string& text) {
    auto* feedback =
        channel != nullptr ? dynamic_cast<StandInFeedback*>(channel->GetFeedbackClass()) : nullptr;
    if (feedback == nullptr || feedback->GetUpdateCount() == 0) return false;
    text = feedback->GetFeedbackText();
    return true;
}
