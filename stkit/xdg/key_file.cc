// Reading and escaping key files.
#include "stkit/xdg/key_file.h"

namespace stkit {
namespace {

constexpr char kHex[] = "0123456789abcdef";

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

std::string EscapeRecordValue(std::string_view text) {
  const std::string plain = Escape(text, true);
  std::string escaped;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const auto byte = static_cast<unsigned char>(plain[i]);
    // C0 and DEL; and C1 (U+0080 to U+009F), both of its bytes.
    const bool c1 =
        byte == 0xC2 && i + 1 < plain.size() && static_cast<unsigned char>(plain[i + 1]) < 0xA0;
    if (byte < 0x20 || byte == 0x7F || c1) {
      escaped += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
      if (c1) {
        const auto next = static_cast<unsigned char>(plain[++i]);
        escaped += {'\\', 'x', kHex[next >> 4], kHex[next & 15]};
      }
    } else {
      escaped.push_back(plain[i]);
    }
  }
  return escaped;
}

std::string UnescapeRecordValue(std::string_view value) {
  std::string text;
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x' &&
        digit(value[i + 2]) >= 0 && digit(value[i + 3]) >= 0) {
      text.push_back(static_cast<char>(digit(value[i + 2]) * 16 + digit(value[i + 3])));
      i += 3;
    } else if (value[i] == '\\' && i + 1 < value.size()) {
      const char c = value[++i];
      text.push_back(c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
    } else {
      text.push_back(value[i]);
    }
  }
  return text;
}

std::string EscapeInnerValue(std::string_view text) { return Escape(text, false); }

}  // namespace stkit
