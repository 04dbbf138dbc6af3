// What a link runs: the program it names, or the opener for a file, folder or address.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stkit/common/status.h"

namespace stkit {

/// The command that carries out `location` with `arguments` (as a shortcut's Target field splits
/// them) and then `more`: the location itself when it is (or will be) a program, else "xdg-open"
/// with it. A location that does not exist yet is judged by its name (IsDocumentToCome). Warns, in
/// `status`, of a program or file that does not exist yet and of arguments that an opened
/// location cannot take.
std::vector<std::string> LaunchCommand(const std::string& location, const std::string& arguments,
                                       const std::vector<std::string>& more, Status* status);

/// The words of `text` as sh splits them, expanding nothing: blanks between words, '...' as it
/// stands, "..." with '\' before '$', '`', '"', '\' and a line end, '\' before any other
/// character outside quotes. Nothing when a quote does not end.
std::optional<std::vector<std::string>> ShellWords(std::string_view text);

}  // namespace stkit
