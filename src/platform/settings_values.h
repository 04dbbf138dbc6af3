// The profile-string service, in wide text.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile_service.h"

namespace pindrel {

/// Calls the system's GetPrivateProfileStringA (of `service`) with the texts in ANSI form and
/// returns its count; `buffer` receives what it placed, as wide text. A settings file in UTF-8 or
/// UTF-16 (ini::EncodingOf) is read by our reader, as UTF-8: what Notepad saves means what it
/// shows, every character kept.
unsigned ReadProfileString(ProfileService& service, const std::wstring& section,
                           const std::wstring& key, const std::wstring& default_value,
                           std::wstring& buffer, unsigned size, const std::wstring& file);

/// Bytes that the readers of the settings file `file` handed on, as wide text: UTF-8 when the file
/// is in UTF-8 or UTF-16, else ANSI.
std::wstring SettingsText(std::string_view bytes, const std::wstring& file);

/// How many bytes of a value the readers hand on for a lookup into a buffer of `size`: a UTF-16
/// file's characters, which are cut by their count, take up to four bytes each in UTF-8.
constexpr unsigned ValueBytesFor(unsigned size) { return 4 * size; }

/// A value's bytes as the readers of the settings file `file` handed them on (at least
/// ValueBytesFor(size) of them, when there are that many), as a lookup into a buffer of `size`
/// gives it: cut to `size - 1` bytes, a UTF-16 file's to `size - 1` UTF-16 units as kernel32 cuts
/// it, each at a character's end.
std::wstring SettingsValue(std::string_view bytes, const std::wstring& file, unsigned size);

/// `text` as the readers of the settings file `file` hand bytes on: a section's name to look for.
std::string SettingsBytes(std::wstring_view text, const std::wstring& file);

}  // namespace pindrel
