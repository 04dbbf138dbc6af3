// What the toolkit's two calls ask for, checked by the rules of the system the toolkit writes for:
// the texts of a call become a resolved request, or the one line that says why it is refused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stkit {

/// The first line of every file (on Windows, the description of every link) that the toolkit
/// writes; one without it is left alone.
inline constexpr char kMarker[] = "Made by pindrel";

/// Where the entries go, and so which names they can have.
enum class System {
  kFreedesktop,  // desktop entries: no control character but tab and line end, in any text
  kWindows,      // files and folders: each name must be a valid Windows file name
};

/// A link, resolved: its submenus below the Programs folder (outermost first), its title, what it
/// starts and the arguments it passes, all UTF-8.
struct LinkRequest {
  std::vector<std::string> submenus;
  std::string title, location, arguments;
};

/// The program group `group` (UTF-8, names separated by '\' or '/') as submenu names below the
/// Programs folder; nothing, with `*refusal` set, when the group cannot be made.
std::optional<std::vector<std::string>> ResolveGroup(std::string_view group, System system,
                                                     std::string* refusal);

/// The link `title` in `folder` (relative to the Programs folder), all UTF-8; nothing, with
/// `*refusal` set, when the link cannot be made.
std::optional<LinkRequest> ResolveLink(std::string_view folder, std::string_view title,
                                       std::string_view location, std::string_view arguments,
                                       System system, std::string* refusal);

/// A location that names no file there but begins with a program that is, in double quotes or up
/// to a blank ("C:\\Windows\\notepad.exe C:\\Windows\\win.ini"), split as Explorer splits its
/// Target field: the program, and the rest as the arguments, before `arguments`. `exists(path)`
/// tells whether a file is at `path`, `is_program(path)` whether it is a program. Anything else, an
/// address too, stays as it is.
struct SplitLocation {
  std::string location, arguments;
};
SplitLocation SplitTarget(std::string_view location, std::string_view arguments,
                          const std::function<bool(const std::string&)>& exists,
                          const std::function<bool(const std::string&)>& is_program);

/// True when `location` is an address ("https:", "mailto:"...): a scheme of two or more letters,
/// digits, '+', '-' or '.', starting with a letter, then ':'. A single letter is a drive ("C:\").
bool IsAddress(std::string_view location);

/// A link folder as the user wrote it: without the leading "..\..\Start Menu\Programs\" that
/// leads from the Programs folder back into it. Refusals of a folder name it so, as "the folder",
/// whether it came as a group or as a link's folder: the same cause reads the same.
std::string_view UserFolder(std::string_view folder);

/// The refusal of a text `raw` (as it was passed) that is not valid in the charset it came in.
/// `role` names the value: "folder", "link title"...
std::string InvalidTextRefusal(const char* role, std::string_view raw);

/// Nothing when the UTF-8 `icon` can name a link's icon on freedesktop systems; else the line that
/// refuses it: a control character (any, line ends and tabs too), or more than 4096 bytes.
std::optional<std::string> IconRefusal(std::string_view icon);

/// The line that says no link of the toolkit's was found to remove for `section` in `where` (the
/// folder it looked in), both UTF-8.
std::string NothingToRemove(std::string_view section, std::string_view where);

}  // namespace stkit
