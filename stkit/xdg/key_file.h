// Key files (desktop entries, mimeapps.list), as the desktop entry rules and GLib's GKeyFile read
// and write them: groups, "key=value" lines, comments, and the string escapes of values.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace stkit {

/// Calls `visit` with each key of `text`, the group it lies in and its value as written (escapes
/// not undone): lines end at LF, a CR before it dropped; a line "[name]" starts the group name;
/// comments ('#') and lines without '=' are passed over; blanks around the '=' are dropped.
void ForEachKey(std::string_view text,
                const std::function<void(std::string_view group, std::string_view key,
                                         std::string_view value)>& visit);

/// A string value's escapes undone: "\s", "\n", "\t", "\r" and "\\".
std::string UnescapeValue(std::string_view value);

/// `text` as the value of a string key: '\', line end, tab and carriage return escaped, and
/// blanks at either end written as "\s" so that every reader keeps them.
std::string EscapeValue(std::string_view text);

/// `text` as the value of a key of the toolkit's own record, read back only by the toolkit: as
/// EscapeValue, and every other control character (C0, DEL and C1's bytes) as "\xNN", so that
/// the file holds none.
std::string EscapeRecordValue(std::string_view text);

/// A value that EscapeRecordValue wrote, as it was.
std::string UnescapeRecordValue(std::string_view value);

/// `text` with '\', line end, tab and carriage return escaped, blanks left as they are: for a
/// value whose blanks are quoted (Exec).
std::string EscapeInnerValue(std::string_view text);

}  // namespace stkit
