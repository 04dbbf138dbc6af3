// Where a folder path of the Start menu leads, as submenu names below the Programs folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stkit {

/// Resolves `path`, relative to the Programs folder: each ".." climbs one level (the Programs
/// folder lies in "Start Menu"), "." and empty names are skipped, every other name goes down one.
/// '\' and '/' both separate names. Returns the submenus below Programs, outermost first, or
/// nothing when the path ends outside the Programs folder.
std::optional<std::vector<std::string>> ResolveUnderPrograms(std::string_view path);

}  // namespace stkit
