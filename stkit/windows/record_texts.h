// The texts by which the toolkit knows its own links on Windows: the record inside a shell link's
// block, and the whole text of an Internet shortcut (.url) with its [pindrel] section. Bytes only,
// portable, so that every system tests and fuzzes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stkit {

/// What a text of the toolkit's tells: the section it was made for and its owner, none when it
/// records none. Both are kept whole: every byte outside printable ASCII, and '\', is written as
/// "\xNN", so that the text holds the same in any code page and no line end. The line "Owner="
/// (empty for none) says so: the texts of earlier versions, which lack it, hold the section as it
/// was, in a shortcut's code page (`utf8` false) or in a link's record UTF-8.
struct RecordedLink {
  std::optional<std::string> section;
  std::optional<std::string> url;  // an Internet shortcut's target
  std::optional<std::string> owner;
  bool utf8 = true;  // `section` is UTF-8
};

/// The record block's text for a shell link made for `section` by `owner` (UTF-8).
std::string ShellLinkRecordText(const std::optional<std::string>& section,
                                const std::optional<std::string>& owner);
/// What a shell link's record block tells; nothing when it is not the toolkit's.
std::optional<RecordedLink> ReadShellLinkRecordText(std::string_view record);

/// An Internet shortcut's text: `url`, then `icon_lines` (whole lines, CRLF-ended, or empty), both
/// in the ANSI code page, then the toolkit's section with `section` and `owner` (UTF-8).
std::string InternetShortcutText(std::string_view url, std::string_view icon_lines,
                                 const std::optional<std::string>& section,
                                 const std::optional<std::string>& owner);
/// What an Internet shortcut's text tells; nothing when it is not the toolkit's (no mark).
std::optional<RecordedLink> ReadInternetShortcutText(std::string_view text);

}  // namespace stkit
