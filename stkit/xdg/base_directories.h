// The XDG base directories, as the base directory rules and GLib's g_get_user_data_dir and
// g_get_system_data_dirs read them, and the program search on PATH, as desktops start programs.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace stkit {

enum class Base { kData, kConfig };

/// The user's home: HOME when it is an absolute path, else the password entry's; empty when there
/// is neither.
std::string HomeDirectory();

/// The user's directory of `base`: XDG_DATA_HOME (XDG_CONFIG_HOME) when it is an absolute path,
/// else ~/.local/share (~/.config); empty when there is no home.
std::string UserDirectory(Base base);

/// The system's directories of `base`, in the order they are read: the absolute entries of
/// XDG_DATA_DIRS (XDG_CONFIG_DIRS), or /usr/local/share and /usr/share (/etc/xdg) when it is unset
/// or empty.
std::vector<std::string> SystemDirectories(Base base);

/// The user's directory of `base` (when there is one), then the system's.
std::vector<std::string> SearchDirectories(Base base);

/// `path` as an absolute path: a relative one taken from the current directory; as it is when that
/// cannot be found.
std::string AbsolutePath(const std::string& path);

/// True when `path` is a plain file that this user may run: a program.
bool IsProgramFile(const std::string& path);
/// The same, for a `path` whose stat is `st` already.
bool IsProgramFile(const std::string& path, const struct stat& st);

/// The program file that a bare `name` names, as found on PATH (or /usr/local/bin, /usr/bin and
/// /bin when PATH is unset): the first plain, executable file of the name in an absolute entry.
/// Empty and relative entries are passed over: they name the caller's current folder, not the one
/// a menu starts the program in. Empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace stkit
