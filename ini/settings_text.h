// A settings file's text as every reader sees it: a UTF-8 byte order mark dropped, a UTF-16 LE
// file (with its mark) in UTF-8, or where asked in the ANSI charset.
#pragma once

#include <functional>
#include <string_view>

#include "ini/settings_file.h"

namespace ini {

/// The form in which a UTF-16 file's text is handed on: UTF-8, every character kept, as this
/// program reads such files (EncodingOf); or the ANSI charset, kernel32's form, where a character
/// the charset lacks becomes "?".
enum class Utf16Text { kUtf8, kAnsi };

/// Hands the text of `file`, from where it stands, to `feed` piece by piece, until the file ends
/// or `feed` returns false (the rest cannot matter). Returns false when a read failed.
bool ReadSettingsText(SettingsFile& file, const std::function<bool(std::string_view)>& feed,
                      Utf16Text utf16 = Utf16Text::kUtf8);

}  // namespace ini
