// Windows file name rules.
#include "stkit/common/file_name_rules.h"

namespace stkit {

// Rules about single characters and the last character come first and the device names last; the
// first rule broken supplies the answer, a clause that callers append to their own message.
std::optional<std::string> WindowsNameProblem(std::string_view name) {
  if (name.empty()) return "it is empty";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return "it holds a control character";
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      return std::string("it holds the character ") + c;
    }
  }
  if (name.back() == '.' || name.back() == ' ') return "it ends in a dot or a blank";
  // Only the part before the first dot counts, less trailing blanks: "nul .tar.gz" gives "NUL" and
  // is refused, while "COM10" is five characters long and passes.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  const bool numbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                        stem[3] >= '1' && stem[3] <= '9';
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || numbered) {
    return "it is a device name";
  }
  return std::nullopt;
}

}  // namespace stkit
