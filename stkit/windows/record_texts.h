// The texts by which the toolkit knows its own links on Windows: the record inside a shell link's
// block, and the whole text of an Internet shortcut (.url) with its [pindrel] section. Bytes only,
// portable, so that every system tests and fuzzes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stkit {

/// What a text of the toolkit's tells: the section it was made for, none when it records none.
struct RecordedLink {
  std::optional<std::string> section;
  std::optional<std::string> url;  // an Internet shortcut's target
};

/// The record block's text for a shell link made for `section` (UTF-8).
std::string ShellLinkRecordText(const std::optional<std::string>& section);
/// What a shell link's record block tells; nothing when it is not the toolkit's.
std::optional<RecordedLink> ReadShellLinkRecordText(std::string_view record);

/// An Internet shortcut's text: `url`, then `icon_lines` (whole lines, CRLF-ended, or empty), then
/// the toolkit's section with `section`; every text in the ANSI code page.
std::string InternetShortcutText(std::string_view url, std::string_view icon_lines,
                                 const std::optional<std::string>& section);
/// What an Internet shortcut's text tells; nothing when it is not the toolkit's (no mark).
std::optional<RecordedLink> ReadInternetShortcutText(std::string_view text);

}  // namespace stkit
