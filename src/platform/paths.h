// Paths as the system resolves them.
#pragma once

#include <string>

namespace pindrel {

/// `path` as an absolute path: a relative one taken from the current directory, with nothing
/// else resolved; as it is when the current directory cannot be told.
std::wstring AbsolutePath(const std::wstring& path);

/// True when `path` leads from a root, not from the current directory: on Windows from a drive
/// (C:\) or from the root of the current one (\), a share's too.
bool IsAbsolutePath(const std::wstring& path);

/// True when anything (a file, a folder) is at `path`.
bool PathExists(const std::wstring& path);

/// The folder that a location's "~/" leads to: the user's home (HOME, else the user database's)
/// on POSIX systems; none on Windows, where "~" is a name like any other.
std::wstring HomeFolder();

/// The folder that holds `path`, an absolute path: all before its last separator.
std::wstring FolderOf(const std::wstring& path);

}  // namespace pindrel
