// A settings file's text as every reader sees it: a UTF-8 byte order mark dropped, a UTF-16 LE
// file (with its mark) in the ANSI charset, or where asked in UTF-8.
#pragma once

#include <functional>
#include <string_view>

#include "ini/settings_file.h"

namespace ini {

/// From now on the readers hand on a UTF-16 file's text in UTF-8, every character kept, in place
/// of the ANSI charset (kernel32's form, where a character the charset lacks becomes "?"): for a
/// process that reads such files as UTF-8 (EncodingOf).
void HandUtf16AsUtf8();

/// Hands the text of `file`, from where it stands, to `feed` piece by piece, until the file ends
/// or `feed` returns false (the rest cannot matter). Returns false when a read failed.
bool ReadSettingsText(SettingsFile& file, const std::function<bool(std::string_view)>& feed);

}  // namespace ini
