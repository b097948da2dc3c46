// SettingsText.h - Reading the object-model channels' settings (key shapes, words, names) and
// the transfer of texts through savers and loaders. Internal to the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "StandInConfigurable.h"
#include "vantor/FileTransfer.h"
#include "vantor/Guid.h"

namespace objectmodel {

// A member or position name: one or more of [A-Za-z0-9_-].
bool IsPlainName(std::string_view name);

// When key is prefix followed by a plain name, that name; else empty.
std::string_view NameAfterPrefix(std::string_view key, std::string_view prefix);

// Splits "<Label>.<Member>" (both plain names); false when it has another shape.
bool SplitValuePath(std::string_view path, std::string_view& label, std::string_view& member);

// Fails a Configure: sets the reason and the line of the setting concerned.
bool Refuse(const ChannelSetting& setting, const std::string& reason, std::string& error,
            int& errorLine);

// Reads the value of a Guid setting into guid; a refusal when it is no GUID.
bool ReadGuidSetting(const ChannelSetting& setting, GUID& guid, std::string& error, int& errorLine);

// Refuses a Configure whose settings gave no non-zero Guid; what names the channel kind.
bool RequireItemGuid(bool given, const GUID& guid, const char* what, ChannelSettings settings,
                     std::string& error, int& errorLine);

// The first blank-separated word of text, and what follows it with blanks trimmed.
void SplitFirstWord(const std::string& text, std::string& word, std::string& rest);

// Texts of any length: a 32-bit length and the bytes. ReadText fails, reading no text, when the
// length is negative or more bytes are asked for than remain.
bool SaveText(ZemFileSaver& saver, std::string_view text);
bool ReadText(ZemFileLoader& loader, std::string& text);

}  // namespace objectmodel
