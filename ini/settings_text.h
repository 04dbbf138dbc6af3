// A settings file's text as every reader sees it: a UTF-8 byte order mark dropped, a UTF-16 LE
// file (with its mark) in UTF-8, every character kept (kernel32 hands such a file on in the ANSI
// charset, where a character the charset lacks becomes "?"; the program reads these files as
// UTF-8, EncodingOf).
#pragma once

#include <functional>
#include <string_view>

#include "ini/settings_file.h"

namespace ini {

/// Hands the text of `file`, from where it stands, to `feed` piece by piece, until the file ends
/// or `feed` returns false (the rest cannot matter). Returns false when a read failed.
bool ReadSettingsText(SettingsFile& file, const std::function<bool(std::string_view)>& feed);

}  // namespace ini
