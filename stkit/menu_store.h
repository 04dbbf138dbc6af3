// The user's menu directories, and the files the toolkit writes into them.
#pragma once

#include <string>

namespace stkit {

/// Where an entry's file goes.
enum class Kind {
  kDirectoryEntry,  // desktop-directories/<base>.directory
  kMenu,            // menus/applications-merged/<base>.menu
  kApplication,     // applications/<base>.desktop
};

/// Writes `text` as the file `base` of `kind`, making missing directories (mode 0700) under the
/// user's XDG base directories. The file appears whole or not at all; a file of that name that the
/// toolkit did not write, or that is not a plain file, is left alone. Reports and returns false
/// when the file cannot be written.
bool WriteEntryFile(Kind kind, const std::string& base, const std::string& text);

}  // namespace stkit
