// The profile-string service, in wide text.
#pragma once

#include <string>
#include <string_view>

namespace pindrel {

/// Calls the system's GetPrivateProfileStringA with the texts in ANSI form and returns its count;
/// `buffer` receives what it placed, as wide text. A settings file in UTF-8 (ini::HoldsUtf8) is
/// read as UTF-8, by our reader: what Notepad saves today means what it shows.
unsigned ReadProfileString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& default_value, std::wstring& buffer, unsigned size,
                           const std::wstring& file);

/// Bytes read from the settings file `file` as wide text: UTF-8 when the file is, else ANSI.
std::wstring SettingsText(std::string_view bytes, const std::wstring& file);

}  // namespace pindrel
