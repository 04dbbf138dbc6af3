// What a link runs: the program it names, or the opener for a file, folder or address.
#pragma once

#include <string>
#include <vector>

namespace stkit {

/// The command that carries out `location` with `arguments`: the location itself when it is (or
/// will be) a program, else "xdg-open" with it. A location that does not exist yet is judged by
/// its name (IsDocumentToCome). Reports, as a warning, a program or file that does not exist yet
/// and arguments that an opened location cannot take.
std::vector<std::string> LaunchCommand(const std::string& location, const std::string& arguments);

}  // namespace stkit
