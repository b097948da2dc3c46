// SettingsText.cpp - Key shapes, words and text transfer shared by the object-model channels.
#include "SettingsText.h"

#include <cstring>

#include "GuidText.h"

namespace objectmodel {

bool IsPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string NameAfterPrefix(const std::string& key, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (key.compare(0, length, prefix) != 0) return std::string();
    std::string name = key.substr(length);
    return IsPlainName(name) ? name : std::string();
}

bool SplitValuePath(const std::string& path, std::string& label, std::string& member) {
    const size_t dot = path.find('.');
    if (dot == std::string::npos) return false;
    label = path.substr(0, dot);
    member = path.substr(dot + 1);
    return IsPlainName(label) && IsPlainName(member);
}

bool Refuse(const ChannelSetting& setting, const std::string& reason, std::string& error,
            int& errorLine) {
    error = "setting \"" + setting.key + "\": " + reason;
    errorLine = setting.line;
    return false;
}

bool ReadGuidSetting(const ChannelSetting& setting, GUID& guid, std::string& error,
                     int& errorLine) {
    if (ParseGuidText(setting.value, guid)) return true;
    return Refuse(setting, "\"" + setting.value + "\" is not a GUID", error, errorLine);
}

bool RequireItemGuid(bool given, const GUID& guid, const char* what,
                     const std::vector<ChannelSetting>& settings, std::string& error,
                     int& errorLine) {
    if (given && !GuidIsZero(guid)) return true;
    error = std::string(what) + " needs a non-zero Guid setting";
    errorLine = settings.empty() ? 0 : settings.front().line;
    return false;
}

void SplitFirstWord(const std::string& text, std::string& word, std::string& rest) {
    const char* blanks = " \t";
    const size_t start = text.find_first_not_of(blanks);
    if (start == std::string::npos) {
        word.clear();
        rest.clear();
        return;
    }
    const size_t end = text.find_first_of(blanks, start);
    word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t next =
        end == std::string::npos ? std::string::npos : text.find_first_not_of(blanks, end);
    if (next == std::string::npos) {
        rest.clear();
        return;
    }
    const size_t last = text.find_last_not_of(blanks);
    rest = text.substr(next, last + 1 - next);
}

bool SaveText(ZemFileSaver& saver, const std::string& text) {
    if (text.size() > 0x7FFFFFF0u) return false;
    const int32_t length = static_cast<int32_t>(text.size());
    return saver.SaveInt(length) && saver.SaveDataToFile(text.data(), length);
}

bool ReadText(ZemFileLoader& loader, std::string& text) {
    int32_t length = 0;
    if (!loader.ReadInt(length)) return false;
    if (length < 0 || length > loader.GetBufferSize() - loader.GetReadPosition()) return false;
    std::string read(static_cast<size_t>(length), '\0');
    if (!loader.ReadData(&read[0], length)) return false;
    text.swap(read);
    return true;
}

}  // namespace objectmodel
