// StandInConfigurable.h - How the stand-in engine hands a channel the settings its group file
// gives it. A channel type that takes settings implements this beside Zem_Channel; the group
// loader finds it with dynamic_cast.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vantor/Export.h"

// One "key = value" line of a channel's section, with its line number in the group file. Key and
// value are views of the file's bytes, which live until the channel's Configure has returned: a
// channel keeps a copy of what it needs, never the views.
struct ChannelSetting {
    std::string_view key;
    std::string_view value;
    int line = 0;
};

// The settings of one channel, in file order: a view of settings held elsewhere (the parsed
// group file, or a caller's own row).
class ChannelSettings {
public:
    ChannelSettings() = default;
    ChannelSettings(const ChannelSetting* first, size_t count) : first(first), count(count) {}
    // NOLINTNEXTLINE(google-explicit-constructor): a caller's row is settings as they are.
    ChannelSettings(const std::vector<ChannelSetting>& row)
        : first(row.data()), count(row.size()) {}

    const ChannelSetting* begin() const { return first; }
    const ChannelSetting* end() const { return first + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const ChannelSetting& front() const { return first[0]; }
    const ChannelSetting& operator[](size_t index) const { return first[index]; }

private:
    const ChannelSetting* first = nullptr;
    size_t count = 0;
};

// Settings that own their texts, for programs and tests that build them by hand rather than read
// them from a file. Converts to the view Configure takes (valid while the list is unchanged).
struct OwnedChannelSetting {
    std::string key;
    std::string value;
    int line = 0;
};
class OwnedChannelSettings {
public:
    OwnedChannelSettings() = default;
    OwnedChannelSettings(std::initializer_list<OwnedChannelSetting> items) : items(items) {}
    OwnedChannelSettings(const OwnedChannelSettings& other) : items(other.items) {}
    OwnedChannelSettings& operator=(const OwnedChannelSettings& other) {
        items = other.items;
        return *this;
    }

    void push_back(OwnedChannelSetting item) { items.push_back(std::move(item)); }
    size_t size() const { return items.size(); }
    // NOLINTNEXTLINE(google-explicit-constructor)
    operator ChannelSettings() const {
        views.clear();
        for (const OwnedChannelSetting& item : items)
            views.push_back({item.key, item.value, item.line});
        return ChannelSettings(views);
    }

private:
    std::vector<OwnedChannelSetting> items;
    mutable std::vector<ChannelSetting> views;
};

class VANTOR_API StandInConfigurable {
public:
    virtual ~StandInConfigurable();
    // Called once, right after the channel was created and added to its group, with the
    // settings in file order (keys are unique). Returns false, with a reason and the line it
    // concerns in error, when the settings are not acceptable; the load then fails as a whole.
    virtual bool Configure(ChannelSettings settings, std::string& error, int& errorLine) = 0;
};
