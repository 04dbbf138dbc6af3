// The profile-string service, in wide text.
#pragma once

#include <string>
#include <string_view>

#include "ini/encoding.h"
#include "platform/profile_service.h"

namespace pindrel {

/// How the readers hand on the bytes of the settings file `file`: where the ANSI charset is not
/// UTF-8 already (Windows' code pages, a Latin-1 locale), a file in UTF-8 or UTF-16
/// (ini::EncodingOf) as UTF-8, with its encoding; anything else, and everything where the charset
/// is UTF-8 (without a look at the file), as kAnsi. Judged at each call: a run judges its
/// settings once (from its `kept` file, when given).
ini::Encoding SettingsEncoding(const std::wstring& file, ini::KeptFile* kept = nullptr);

/// Calls the system's GetPrivateProfileStringA (of `service`) with the texts in ANSI form and
/// returns its count; `buffer` receives what it placed, as wide text. A settings file in UTF-8 or
/// UTF-16 (`encoding`, as SettingsEncoding judged it) is read by our reader, as UTF-8: what
/// Notepad saves means what it shows, every character kept.
unsigned ReadProfileString(ProfileService& service, const std::wstring& section,
                           const std::wstring& key, const std::wstring& default_value,
                           std::wstring& buffer, unsigned size, const std::wstring& file,
                           ini::Encoding encoding);

/// Bytes that the readers of a settings file of `encoding` handed on, as wide text.
std::wstring SettingsText(std::string_view bytes, ini::Encoding encoding);

/// How many bytes of a value the readers hand on for a lookup into a buffer of `size`: a UTF-16
/// file's characters, which are cut by their count, take up to four bytes each in UTF-8.
constexpr unsigned ValueBytesFor(unsigned size) { return 4 * size; }

/// A value's bytes as the readers of a settings file of `encoding` handed them on (at least
/// ValueBytesFor(size) of them, when there are that many), as a lookup into a buffer of `size`
/// gives it: cut to `size - 1` bytes, a UTF-16 file's to `size - 1` UTF-16 units as kernel32 cuts
/// it, each at a character's end.
std::wstring SettingsValue(std::string_view bytes, ini::Encoding encoding, unsigned size);

/// `text` as the readers of a settings file of `encoding` hand bytes on: a section's name to
/// look for.
std::string SettingsBytes(std::wstring_view text, ini::Encoding encoding);

}  // namespace pindrel
