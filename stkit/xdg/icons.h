// The icon a freedesktop entry shows for what a link opens, chosen as the desktop would: from the
// system's own desktop entries, icon theme and MIME database, read directly (no GIO).
#pragma once

#include <string>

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

/// The icon of a program group.
inline constexpr char kGroupIcon[] = "folder";

}  // namespace stkit
