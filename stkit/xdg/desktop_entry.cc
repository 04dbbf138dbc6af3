// Desktop entries, directory entries and menu files, as the freedesktop menu clients read them.
#include "stkit/xdg/desktop_entry.h"

#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/key_file.h"

namespace stkit {

// Works in two layers, and their order matters: the quoting here comes first, so the backslashes
// it adds pass through EscapeInnerValue as well. The argument a$b 5% stands as "a\$b 5%%" before
// that last step. An empty argument still becomes "", which keeps its place in the command.
std::string ExecValue(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& argument : argv) {
    if (!command.empty()) command.push_back(' ');
    command.push_back('"');
    for (const char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') command.push_back('\\');
      command.push_back(c);
      if (c == '%') command.push_back('%');
    }
    command.push_back('"');
  }
  // Blanks are safe inside the quotes; the rest of the string escapes still apply.
  return EscapeInnerValue(command);
}

// Each key carries its '=' so that ApplicationEntry can append the value directly; ReadEntryKeys
// cuts it off to compare. Entries already on disk hold these names, so a renamed key would no
// longer be found in them.
constexpr char kSectionKey[] = "X-Pindrel-Section=";
constexpr char kFolderKey[] = "X-Pindrel-Folder=";
constexpr char kLocationKey[] = "X-Pindrel-Location=";
constexpr char kOwnerKey[] = "X-Pindrel-Owner=";
constexpr char kChosenIconKey[] = "X-Pindrel-Chosen-Icon=";

std::string ApplicationEntry(std::string_view name, const std::vector<std::string>& argv,
                             const LinkRecord* record, std::string_view icon, bool terminal,
                             const EntryDetails& details) {
  std::string text = "# " + std::string(kMarker) +
                     "\n[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) +
                     "\nExec=" + ExecValue(argv) + "\n";
  if (!details.comment.empty()) text += "Comment=" + EscapeValue(details.comment) + "\n";
  if (!details.keywords.empty()) {
    // A list: each item ends with ';'.
    text += "Keywords=" + EscapeValue(details.keywords) +
            (details.keywords.ends_with(';') ? "" : ";") + "\n";
  }
  if (!details.path.empty()) text += "Path=" + EscapeValue(details.path) + "\n";
  if (!icon.empty()) text += "Icon=" + EscapeValue(icon) + "\n";
  if (terminal) text += "Terminal=true\n";
  if (record) {
    text += kSectionKey + EscapeRecordValue(record->section) + "\n" + kFolderKey +
            EscapeRecordValue(record->folder) + "\n" + kLocationKey +
            EscapeRecordValue(record->location) + "\n";
    if (record->owner) text += kOwnerKey + EscapeRecordValue(*record->owner) + "\n";
    if (record->chosen_icon) text += std::string(kChosenIconKey) + "true\n";
  }
  return text;
}

EntryKeys ReadEntryKeys(std::string_view text) {
  EntryKeys keys;
  LinkRecord record;
  bool recorded = false;
  const auto without_equals = [](const char* key) {
    return std::string_view(key).substr(0, std::string_view(key).size() - 1);
  };
  ForEachKey(text, [&](std::string_view group, std::string_view key, std::string_view value) {
    if (group != "Desktop Entry") return;
    if (key == "Name") {
      keys.name = UnescapeValue(value);
    } else if (key == "Icon") {
      keys.icon = UnescapeValue(value);
    } else if (key == without_equals(kChosenIconKey)) {
      record.chosen_icon = value == "true";
    } else if (key == without_equals(kSectionKey)) {
      record.section = UnescapeRecordValue(value);
      recorded = true;
    } else if (key == without_equals(kFolderKey)) {
      record.folder = UnescapeRecordValue(value);
    } else if (key == without_equals(kLocationKey)) {
      record.location = UnescapeRecordValue(value);
    } else if (key == without_equals(kOwnerKey)) {
      record.owner = UnescapeRecordValue(value);
    } else if (key == "NoDisplay" && value == "true") {
      keys.hidden = true;
    } else if (key == "Terminal" && value == "true") {
      keys.terminal = true;
    }
  });
  if (recorded) keys.record = record;
  return keys;
}

std::string HiddenEntry(std::string_view text) {
  std::string hidden(text);
  // Without the line break the new key would run into an unfinished last line, as in
  // "Terminal=trueNoDisplay=true". The key lands in whichever group is last, which for
  // ApplicationEntry's texts is the only one, [Desktop Entry].
  if (!hidden.empty() && hidden.back() != '\n') hidden.push_back('\n');
  return hidden + "NoDisplay=true\n";
}

namespace {

// The base names between `open` and `close` in `text` that the toolkit makes.
std::vector<std::string> NamesBetween(std::string_view text, std::string_view open,
                                      std::string_view close) {
  std::vector<std::string> bases;
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
    at += open.size();
    const std::size_t end = text.find(close, at);
    if (end == std::string_view::npos) break;
    const std::string_view base = text.substr(at, end - at);
    if (IsEntryBaseName(base)) bases.emplace_back(base);
  }
  return bases;
}

}  // namespace

std::vector<std::string> MenuDirectories(std::string_view text) {
  return NamesBetween(text, "<Directory>", ".directory</Directory>");
}

std::vector<std::string> MenuEntries(std::string_view text) {
  return NamesBetween(text, "<Filename>", ".desktop</Filename>");
}

std::string DirectoryEntry(std::string_view name) {
  return "# " + std::string(kMarker) +
         "\n[Desktop Entry]\nType=Directory\nName=" + EscapeValue(name) + "\nIcon=folder\n";
}

std::string MenuFile(const std::vector<std::string>& submenus,
                     const std::vector<std::string>& labels, std::string_view desktop_id) {
  // The names are our own file names: letters, digits, '-', '_' and '.', nothing XML must escape.
  std::string text = "<!-- " + std::string(kMarker) + " -->\n";
  text +=
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n  <Name>Applications</Name>\n";
  std::string indent = "  ";
  for (std::size_t i = 0; i < submenus.size(); ++i) {
    text += indent + "<Menu>\n";
    indent += "  ";
    text += indent + "<Name>" + submenus[i] + "</Name>\n";
    text += indent + "<Directory>" + labels[i] + ".directory</Directory>\n";
  }
  text += indent + "<Include>\n" + indent + "  <Filename>" + std::string(desktop_id) +
          "</Filename>\n" + indent + "</Include>\n";
  for (std::size_t i = 0; i < submenus.size(); ++i) {
    indent.resize(indent.size() - 2);
    text += indent + "</Menu>\n";
  }
  return text + "</Menu>\n";
}

}  // namespace stkit
