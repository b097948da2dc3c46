// SettingsText.cpp - Key shapes, words and text transfer shared by the object-model channels.
#include "SettingsText.h"

#include "GuidText.h"

namespace objectmodel {

bool IsPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        // Spelled-out ranges keep the answer independent of the locale, and bytes outside ASCII
        // are refused.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// An empty result can stand for "no match" because IsPlainName refuses empty names, so a key equal
// to its prefix gives empty too. The result points into key's characters and lasts only as long as
// they do.
std::string_view NameAfterPrefix(std::string_view key, std::string_view prefix) {
    if (key.substr(0, prefix.size()) != prefix) return std::string_view();
    const std::string_view name = key.substr(prefix.size());
    return IsPlainName(name) ? name : std::string_view();
}

bool SplitValuePath(std::string_view path, std::string_view& label, std::string_view& member) {
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos) return false;
    label = path.substr(0, dot);
    // Only the first dot splits: "A.b.c" leaves "b.c" as member, which IsPlainName refuses for its
    // dot. Both outputs are already set when that check fails.
    member = path.substr(dot + 1);
    return IsPlainName(label) && IsPlainName(member);
}

// The result is false in every case, so a caller can return this call directly.
bool Refuse(const ChannelSetting& setting, const std::string& reason, std::string& error,
            int& errorLine) {
    error = "setting \"" + std::string(setting.key) + "\": " + reason;
    errorLine = setting.line;
    return false;
}

bool ReadGuidSetting(const ChannelSetting& setting, GUID& guid, std::string& error,
                     int& errorLine) {
    if (ParseGuidText(setting.value, guid)) return true;
    return Refuse(setting, "\"" + std::string(setting.value) + "\" is not a GUID", error,
                  errorLine);
}

bool RequireItemGuid(bool given, const GUID& guid, const char* what, ChannelSettings settings,
                     std::string& error, int& errorLine) {
    if (given && !GuidIsZero(guid)) return true;
    error = std::string(what) + " needs a non-zero Guid setting";
    // A missing Guid has no line of its own, so the first setting's line is reported, or 0 without
    // settings.
    errorLine = settings.empty() ? 0 : settings.front().line;
    return false;
}

// For "  set  a b ", start is 2, end 5, next 7 and last 9, giving "set" and "a b". word must not
// be the same string as text, which is searched again after word is written.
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

bool SaveText(ZemFileSaver& saver, std::string_view text) {
    if (text.size() > 0x7FFFFFF0u) return false;
    const int32_t length = static_cast<int32_t>(text.size());
    return saver.SaveInt(length) && saver.SaveDataToFile(text.data(), length);
}

bool ReadText(ZemFileLoader& loader, std::string& text) {
    int32_t length = 0;
    if (!loader.ReadInt(length)) return false;
    // Checked before the string is made, so a damaged length cannot ask for a huge allocation.
    if (length < 0 || length > loader.GetBufferSize() - loader.GetReadPosition()) return false;
    std::string read(static_cast<size_t>(length), '\0');
    if (!loader.ReadData(&read[0], length)) return false;
    // Swapped in only after a full read, so a failure leaves text as it was.
    text.swap(read);
    return true;
}

}  // namespace objectmodel
