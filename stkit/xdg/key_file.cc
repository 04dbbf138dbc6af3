// Reading and escaping key files.
#include "stkit/xdg/key_file.h"

namespace stkit {
namespace {

// `text` with the string escapes of key files; with `keep_end_blanks`, a blank at either end as
// "\s", which readers would otherwise drop.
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
      // Only the outermost blank needs the escape: "  a " becomes "\s a\s", and the second blank
      // survives because trimming stops at the backslash.
      escaped += "\\s";
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

}  // namespace

// The views given to `visit` point into the caller's text, so a visitor that keeps one past that
// text's life must copy it. Keys before the first group line come with an empty group.
void ForEachKey(std::string_view text,
                const std::function<void(std::string_view group, std::string_view key,
                                         std::string_view value)>& visit) {
  std::string_view group;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      // Without a ']' the count stays huge and substr cuts it to the rest of the line, so "[name"
      // still gives "name".
      group = line.substr(1, line.find(']') - 1);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string_view::npos) continue;
    // The first '=' splits the line, so "Exec=env A=1" keeps "env A=1" as its value.
    std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    visit(group, key, value);
  }
}

std::string UnescapeValue(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      text.push_back(value[i]);
      continue;
    }
    const char c = value[++i];
    // An unknown escape loses its backslash: "\;" gives ";".
    text.push_back(c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
  }
  return text;
}

std::string EscapeValue(std::string_view text) { return Escape(text, true); }

std::string EscapeInnerValue(std::string_view text) { return Escape(text, false); }

}  // namespace stkit
