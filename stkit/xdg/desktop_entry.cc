// Desktop entries, directory entries and menu files, as the freedesktop menu clients read them.
#include "stkit/xdg/desktop_entry.h"

namespace stkit {

namespace {

// `text` with the string escapes of key files: '\', line feed, tab and carriage return. With
// `keep_end_blanks`, a blank at either end as "\s", which readers would otherwise drop.
std::string Escape(std::string_view text, bool keep_end_blanks) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == ' ' && keep_end_blanks && (i == 0 || i + 1 == text.size())) {
      escaped += "\\s";
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

}  // namespace

std::string EscapeValue(std::string_view text) { return Escape(text, true); }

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
  return Escape(command, false);
}

constexpr char kSectionKey[] = "X-Pindrel-Section=";
constexpr char kFolderKey[] = "X-Pindrel-Folder=";
constexpr char kLocationKey[] = "X-Pindrel-Location=";

std::string ApplicationEntry(std::string_view name, const std::vector<std::string>& argv,
                             const LinkRecord* record, std::string_view icon) {
  std::string text = "# " + std::string(kMarker) +
                     "\n[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) +
                     "\nExec=" + ExecValue(argv) + "\n";
  if (!icon.empty()) text += "Icon=" + EscapeValue(icon) + "\n";
  if (record) {
    text += kSectionKey + EscapeValue(record->section) + "\n" + kFolderKey +
            EscapeValue(record->folder) + "\n" + kLocationKey + EscapeValue(record->location) +
            "\n";
  }
  return text;
}

namespace {

// The string escapes undone: "\s", "\n", "\t", "\r" and "\\".
std::string Unescape(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text.push_back(value[i]);
      continue;
    }
    const char c = value[++i];
    text.push_back(c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
  }
  return text;
}

}  // namespace

EntryKeys ReadEntryKeys(std::string_view text) {
  EntryKeys keys;
  LinkRecord record;
  bool recorded = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto value = [&](std::string_view key) { return Unescape(line.substr(key.size())); };
    if (line.starts_with("Name=")) {
      keys.name = value("Name=");
    } else if (line.starts_with(kSectionKey)) {
      record.section = value(kSectionKey);
      recorded = true;
    } else if (line.starts_with(kFolderKey)) {
      record.folder = value(kFolderKey);
    } else if (line.starts_with(kLocationKey)) {
      record.location = value(kLocationKey);
    } else if (line == "NoDisplay=true") {
      keys.hidden = true;
    }
  }
  if (recorded) keys.record = record;
  return keys;
}

std::string HiddenEntry(std::string_view text) {
  std::string hidden(text);
  if (!hidden.empty() && hidden.back() != '\n') hidden.push_back('\n');
  return hidden + "NoDisplay=true\n";
}

std::vector<std::string> MenuDirectories(std::string_view text) {
  static constexpr std::string_view kOpen = "<Directory>", kClose = ".directory</Directory>";
  std::vector<std::string> bases;
  for (std::size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at)) {
    at += kOpen.size();
    const std::size_t close = text.find(kClose, at);
    if (close == std::string_view::npos) break;
    bases.emplace_back(text.substr(at, close - at));
  }
  return bases;
}

std::string DirectoryEntry(std::string_view name) {
  return "# " + std::string(kMarker) +
         "\n[Desktop Entry]\nType=Directory\nName=" + EscapeValue(name) + "\nIcon=folder\n";
}

std::string MenuFile(const std::vector<std::string>& submenus, std::string_view desktop_id) {
  // The names are our own file names: letters, digits, '-', '_' and '.', nothing XML must escape.
  std::string text = "<!-- " + std::string(kMarker) + " -->\n";
  text +=
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n  <Name>Applications</Name>\n";
  std::string indent = "  ";
  for (const std::string& submenu : submenus) {
    text += indent + "<Menu>\n";
    indent += "  ";
    text += indent + "<Name>" + submenu + "</Name>\n";
    text += indent + "<Directory>" + submenu + ".directory</Directory>\n";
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
