// GroupFileGuid.cpp - A group file's GUID read from its head alone, by the group-file parser.
#include "GroupFileGuid.h"

#include <string_view>

#include "GroupFileParser.h"
#include "HostFiles.h"

GUID ReadGroupFileGuid(const std::string& path) {
    std::string error;
    LineReader reader(kGroupFileMaxLineLength);
    if (!reader.Open(path, error)) return GUID{};
    std::string head;
    int kept = 0;
    std::string_view raw;
    bool cut = false;
    while (kept < 2 && reader.Next(raw, cut)) {
        const std::string_view line = TrimGroupFileLine(raw);
        if (cut) return GUID{};
        if (line.empty() || line.front() == '#') continue;
        head.append(line.data(), line.size()).push_back('\n');
        ++kept;
    }
    ParsedGroup group;
    GroupFileError parseError;
    return ParseGroupFile(head, group, parseError) ? group.groupGuid : GUID{};
}
