// The toolkit's checks and their messages, the same for every system.
#include "stkit/common/request.h"

#include "stkit/common/file_name_rules.h"
#include "stkit/common/menu_path.h"
#include "stkit/common/report.h"
#include "text/ascii.h"

namespace stkit {
namespace {

// Turns the texts of a call into a resolved request, or into one line that refuses it, by the
// rules of the target system. Groups and links share ResolveFolder, which checks characters,
// resolves the path and then tests the resulting names. The first failed check ends the work and
// alone sets the refusal. SplitTarget works apart from this and learns about files only through
// the two functions it is given.
std::string Refused(const char* role, std::string_view text, std::string_view why) {
  return std::string("refused: the ") + role + " " + Quoted(text) + " " + std::string(why);
}

// True when the UTF-8 `text` holds a control character that desktop entries cannot carry: C0 but
// tab, line feed and carriage return, DEL, or C1 (U+0080 to U+009F, which some terminals obey).
bool HoldsControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // UTF-8 writes U+0080 to U+009F as C2 80 to C2 9F, so C2 A0, the no-break space, passes. The
    // bound on i keeps a C2 at the very end from reading past the text.
    const bool c1 =
        byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F || c1) {
      return true;
    }
  }
  return false;
}

constexpr char kControlRefusal[] = "holds a control character, which desktop entries cannot carry";

// The folder path `path` below the Programs folder, checked for `system`; `shown` is the path as
// the messages name it.
std::optional<std::vector<std::string>> ResolveFolder(std::string_view path, std::string_view shown,
                                                      System system, std::string* refusal) {
  if (system == System::kFreedesktop && HoldsControl(path)) {
    *refusal = Refused("folder", shown, kControlRefusal);
    return std::nullopt;
  }
  auto names = ResolveUnderPrograms(path);
  if (!names) {
    *refusal = Refused("folder", shown, "leads out of the Programs folder");
    return std::nullopt;
  }
  if (system == System::kWindows) {
    // Names are tested after resolving, so "." and "..", which end in a dot and would be refused,
    // never get here: "Tools\..\Games" has only "Games" tested.
    for (const std::string& name : *names) {
      if (const auto problem = WindowsNameProblem(name)) {
        *refusal = Refused(
            "folder", shown,
            "names the folder " + Quoted(name) + ", which Windows cannot make: " + *problem);
        return std::nullopt;
      }
    }
  }
  return names;
}

}  // namespace

std::optional<std::vector<std::string>> ResolveGroup(std::string_view group, System system,
                                                     std::string* refusal) {
  return ResolveFolder(group, group, system, refusal);
}

std::optional<LinkRequest> ResolveLink(std::string_view folder, std::string_view title,
                                       std::string_view location, std::string_view arguments,
                                       System system, std::string* refusal) {
  if (title.empty()) {
    *refusal = "refused: the link has no title; no link made";
    return std::nullopt;
  }
  if (location.empty()) {
    *refusal = "refused: the link " + Quoted(title) + " has no location; no link made";
    return std::nullopt;
  }
  if (system == System::kFreedesktop) {
    // ResolveFolder makes this test too, but runs last; testing here puts the folder's refusal
    // ahead of those for the title, location and arguments.
    if (HoldsControl(folder)) {
      *refusal = Refused("folder", UserFolder(folder), kControlRefusal);
      return std::nullopt;
    }
    for (const auto& [text, role] : {std::pair{title, "link title"},
                                     {location, "link location"},
                                     {arguments, "link arguments"}}) {
      if (HoldsControl(text)) {
        *refusal = Refused(role, text, kControlRefusal);
        return std::nullopt;
      }
    }
  }
  if (system == System::kWindows) {
    // The title is one file name, not a path, so a separator in it is refused instead of adding a
    // folder level.
    if (const auto problem = WindowsNameProblem(title)) {
      *refusal = Refused("link title", title, "cannot name a file on Windows: " + *problem);
      return std::nullopt;
    }
  }
  // The full folder is resolved and only the message gets the short form. In "..\..\Start
  // Menu\Programs\Games" the two climbs empty the position, the next two names restore it, and
  // "Games" remains as the submenu.
  auto submenus = ResolveFolder(folder, UserFolder(folder), system, refusal);
  if (!submenus) return std::nullopt;
  return LinkRequest{std::move(*submenus), std::string(title), std::string(location),
                     std::string(arguments)};
}

SplitLocation SplitTarget(std::string_view location, std::string_view arguments,
                          const std::function<bool(const std::string&)>& exists,
                          const std::function<bool(const std::string&)>& is_program) {
  const SplitLocation whole{std::string(location), std::string(arguments)};
  // An existing file wins over any split, so a path with blanks stays whole even if a shorter
  // start is a program too. Addresses are sorted out first and never reach `exists`.
  if (location.empty() || IsAddress(location) || exists(whole.location)) return whole;
  const auto split = [&](std::string_view program, std::string_view rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // What followed the program goes before the caller's arguments, with a joining blank only when
    // both have text: "a.txt" and "/p" give "a.txt /p".
    std::string joined(rest);
    if (!arguments.empty()) {
      if (!joined.empty()) joined.push_back(' ');
      joined.append(arguments);
    }
    return SplitLocation{std::string(program), joined};
  };
  if (location.front() == '"') {
    const std::size_t close = location.find('"', 1);
    // The quotes must hold at least one character and be followed by a blank or the end, so "C:\a
    // b.exe"x is not split.
    if (close != std::string_view::npos && close > 1 &&
        (close + 1 == location.size() || location[close + 1] == ' ') &&
        is_program(std::string(location.substr(1, close - 1)))) {
      return split(location.substr(1, close - 1), location.substr(close + 1));
    }
    // An opening quote rules out the search by blanks below, even when the quoted text is no
    // program.
    return whole;
  }
  // The shortest start that is a program, as Explorer tries "C:\Program" before
  // "C:\Program Files\App\app.exe".
  for (std::size_t blank = location.find(' '); blank != std::string_view::npos;
       blank = location.find(' ', blank + 1)) {
    // A blank at index 0 would ask about an empty path. For "C:\My App\run.exe /s" the starts
    // tried are "C:\My" and then "C:\My App\run.exe", which leaves "/s" as the rest.
    if (blank > 0 && is_program(std::string(location.substr(0, blank)))) {
      return split(location.substr(0, blank), location.substr(blank + 1));
    }
  }
  return whole;
}

bool IsAddress(std::string_view location) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (location.empty() || !letter(location[0])) return false;
  for (std::size_t i = 1; i < location.size(); ++i) {
    const char c = location[i];
    // The index of the colon is the length of the scheme: 5 for "https:", but 1 for "C:\", which
    // is a drive.
    if (c == ':') return i >= 2;
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string_view UserFolder(std::string_view folder) {
  static constexpr std::string_view kPrefix = "..\\..\\Start Menu\\Programs\\";
  if (folder.size() < kPrefix.size()) return folder;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    const char c = folder[i], p = kPrefix[i];
    if (p == '\\' ? c != '\\' && c != '/' : text::AsciiLower(c) != text::AsciiLower(p)) {
      return folder;
    }
  }
  return folder.substr(kPrefix.size());
}

std::string InvalidTextRefusal(const char* role, std::string_view raw) {
  return Refused(role, raw, "is not valid text in the locale's charset");
}

std::optional<std::string> IconRefusal(std::string_view icon) {
  constexpr std::size_t kLongestIcon = 4096;
  if (icon.size() > kLongestIcon) {
    // A short start keeps the message readable; if the cut falls inside a character, Quoted
    // escapes the bytes left over.
    return Refused("link icon", icon.substr(0, 64),
                   "is longer than " + std::to_string(kLongestIcon) + " bytes");
  }
  // HoldsControl lets tabs and line ends through, so an icon needs this second search. An empty
  // icon passes both.
  if (HoldsControl(icon) || icon.find_first_of("\t\n\r") != std::string_view::npos) {
    return Refused("link icon", icon, kControlRefusal);
  }
  return std::nullopt;
}

std::string NothingToRemove(std::string_view section, std::string_view where) {
  return "nothing to remove: no link of pindrel's for the section " + Quoted(section) + " in " +
         Quoted(where);
}

}  // namespace stkit
