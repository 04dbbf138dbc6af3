// What Windows accepts as the name of a file or folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stkit {

/// Why `name` (UTF-8) cannot name a file or folder on Windows, or nothing when it can: it is
/// empty, holds one of \ / : * ? " < > | or a control character, ends in a dot or a blank, or is a
/// device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension).
std::optional<std::string> WindowsNameProblem(std::string_view name);

}  // namespace stkit
