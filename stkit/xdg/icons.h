// The icon a freedesktop entry shows for what a link opens, chosen as the desktop would: from the
// system's own desktop entries, icon theme and MIME database, read directly (no GIO).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stkit {

/// What the system's files say of a link to a location: the icon it shows, and whether it runs in a
/// terminal.
struct LinkTraits {
  std::string icon;
  bool terminal = false;
};

/// The traits of a link to `location`. For a program, the Icon of an installed desktop entry that
/// runs the same file, else a theme or pixmap icon of the program's name, else
/// "application-x-executable", and that entry's Terminal (an entry named after the program, as
/// NAME.desktop, is asked first, before any folder is read); for a folder "folder"; for a
/// document its content type's icon in the MIME database; for an address the icon of the
/// application that opens its scheme, else "text-html" (http, https) or "applications-internet".
LinkTraits ChooseLinkTraits(const std::string& location);

/// Whether an icon theme's cache `bytes` (the format of gtk-update-icon-cache: big-endian offsets,
/// a hash of names, chains of icons) holds an icon named `name`; nothing when the cache does not
/// hold together, whatever its offsets, counts and chains.
std::optional<bool> IconCacheHolds(std::string_view bytes, std::string_view name);

/// The best match so far of a file name among the MIME database's globs: the highest weight, then
/// the longest pattern.
struct GlobMatch {
  std::string type;
  int weight = -1;
  std::size_t length = 0;
};

/// Matches `name` against the globs2 text `globs` ("weight:type:pattern[:flags]" lines; case
/// matters only for patterns marked "cs"), keeping the better match in `best`.
void MatchGlobs(std::string_view globs, const std::string& name, GlobMatch* best);

/// The content type of a file named `name` by the MIME database's globs (the user's database
/// before the system's); empty when no pattern matches.
std::string ContentTypeByName(const std::string& name);

/// True when a `location` that does not exist yet will be a document, not a program: its name
/// matches a glob of the MIME database whose type is no program or script ("report.pdf").
bool IsDocumentToCome(const std::string& location);

/// The icon of a program group.
inline constexpr char kGroupIcon[] = "folder";

}  // namespace stkit
