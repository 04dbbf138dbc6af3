// The texts of the files that make up a menu entry: desktop entries, directory entries and menus.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "request.h"

namespace stkit {

/// `text` (UTF-8) as the value of a string key: '\', line end, tab and carriage return escaped,
/// and blanks at either end written as "\s" so that every reader keeps them.
std::string EscapeValue(std::string_view text);

/// An Exec value that runs exactly `argv`, with no shell and no field codes: each element quoted,
/// '"', '`', '$' and '\' escaped inside the quotes, '%' doubled, then escaped as a string value.
std::string ExecValue(const std::vector<std::string>& argv);

/// A desktop entry for an application named `name` that runs `argv`.
std::string ApplicationEntry(std::string_view name, const std::vector<std::string>& argv);

/// A directory entry for a submenu named `name`.
std::string DirectoryEntry(std::string_view name);

/// A menu file that puts the entry `desktop_id` into the nested submenus `submenus` (base names
/// of their directory entries, outermost first) of the applications menu.
std::string MenuFile(const std::vector<std::string>& submenus, std::string_view desktop_id);

}  // namespace stkit
