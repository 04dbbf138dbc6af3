// Desktop entries, directory entries and menu files, as the freedesktop menu clients read them.
#include "desktop_entry.h"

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

std::string ApplicationEntry(std::string_view name, const std::vector<std::string>& argv) {
  return "# " + std::string(kMarker) +
         "\n[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) +
         "\nExec=" + ExecValue(argv) + "\n";
}

std::string DirectoryEntry(std::string_view name) {
  return "# " + std::string(kMarker) +
         "\n[Desktop Entry]\nType=Directory\nName=" + EscapeValue(name) + "\n";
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
