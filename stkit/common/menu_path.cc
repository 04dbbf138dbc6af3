// Folder paths of the Start menu.
#include "stkit/common/menu_path.h"

#include "text/ascii.h"

namespace stkit {

std::optional<std::vector<std::string>> ResolveUnderPrograms(std::string_view path) {
  // The position, from the folder that holds "Start Menu". What lies above that folder is unknown
  // here, so a path that climbs past it cannot come back.
  std::vector<std::string> at = {"Start Menu", "Programs"};
  while (!path.empty()) {
    const std::size_t end = path.find_first_of("\\/");
    const std::string_view name = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (at.empty()) return std::nullopt;
      at.pop_back();
    } else {
      at.emplace_back(name);
    }
  }
  // Windows compares these names ignoring case; the submenus below keep theirs.
  if (at.size() < 2 || !text::EqualsIgnoringAsciiCase(at[0], "Start Menu") ||
      !text::EqualsIgnoringAsciiCase(at[1], "Programs")) {
    return std::nullopt;
  }
  return std::vector<std::string>(at.begin() + 2, at.end());
}

}  // namespace stkit
