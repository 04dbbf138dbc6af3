// The desktop entries of installed applications, read directly: what the entry of a program says
// of a link to it, and the icon of the application that opens an address's scheme.
#pragma once

#include <optional>
#include <string>

#include "stkit/xdg/icons.h"

namespace stkit {

/// What an installed desktop entry that runs the program `location` says of a link to it: its
/// Icon (empty when it names none) and Terminal. The entry named after the program (NAME.desktop,
/// for each of its names) is asked first, before any applications folder is read; then each
/// folder's entries (to three folders down, pindrel's own passed over) in the order it lists
/// them, whose TryExec, else Exec, runs the same file by one of its names. Nothing when no entry
/// says anything of it, or the program is no file.
std::optional<LinkTraits> ProgramEntryTraits(const std::string& location);

/// The Icon of the application that mimeapps.list makes the default for `scheme`
/// (x-scheme-handler/SCHEME), the user's lists before the system's; nothing when none names one.
std::optional<std::string> SchemeHandlerIcon(const std::string& scheme);

}  // namespace stkit
