// Where a link's location leads when the settings write it relative to themselves.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pindrel {

/// `path` from the folder `home` when it begins with "~/" (or is "~") and there is a home; else
/// nothing.
std::optional<std::wstring> FromHome(const std::wstring& path, const std::wstring& home);

/// `location` as the link must hold it. A relative path is taken from `folder`, the folder of the
/// settings that name it, never from wherever the program happens to be started: the whole
/// location when it names something there ("My Files/read me.txt"), else its program part (in
/// double quotes, or up to the first blank) when that is a path ("tool/setup.exe /S") or names
/// something there ("readme.txt"). A bare name found nowhere there stays as written, for the
/// system to search for ("notepad.exe", "firefox %u"); so do addresses, absolute paths and paths
/// from a folder the system names ("%ProgramFiles%\App\app.exe"). "~/" at the start leads from
/// `home`, when there is one (the user's home, on Linux): "~/opt/tool.AppImage".
/// `exists(path)` tells whether anything is at `path`.
std::wstring LocationFrom(const std::wstring& folder, const std::wstring& location,
                          const std::function<bool(const std::wstring&)>& exists,
                          const std::wstring& home = L"");

}  // namespace pindrel
