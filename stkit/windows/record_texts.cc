// The toolkit's own texts in its Windows links.
#include "stkit/windows/record_texts.h"

#include "stkit/common/request.h"
#include "text/hex.h"

namespace stkit {
namespace {

// The value of the first line "KEY=value" of `text` at or after `from` that starts a line.
std::optional<std::string> LineValue(std::string_view text, std::string_view key,
                                     std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    at = text.find(key, at);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t value = at + key.size();
    if ((at == 0 || text[at - 1] == '\n') && value < text.size() && text[value] == '=') {
      const std::size_t end = text.find_first_of("\r\n", value + 1);
      return std::string(text.substr(
          value + 1, end == std::string_view::npos ? std::string_view::npos : end - value - 1));
    }
  }
  return std::nullopt;
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\\') {
      escaped += {'\\', 'x', text::kHexDigits[byte >> 4], text::kHexDigits[byte & 15]};
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

std::string Unescaped(std::string_view value) {
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x' &&
        digit(value[i + 2]) >= 0 && digit(value[i + 3]) >= 0) {
      text.push_back(static_cast<char>(digit(value[i + 2]) * 16 + digit(value[i + 3])));
      i += 3;
    } else {
      text.push_back(value[i]);
    }
  }
  return text;
}

// The lines that record `section` and `owner`, each ended by `end`.
std::string RecordLines(const std::optional<std::string>& section,
                        const std::optional<std::string>& owner, std::string_view end) {
  std::string lines;
  if (section) lines += "Section=" + Escaped(*section) + std::string(end);
  return lines + "Owner=" + Escaped(owner.value_or("")) + std::string(end);
}

// What the lines from `from` on record, into `link`.
void ReadRecordLines(std::string_view text, std::size_t from, bool earlier_utf8,
                     RecordedLink* link) {
  link->section = LineValue(text, "Section", from);
  const auto owner = LineValue(text, "Owner", from);
  if (!owner) {  // an earlier version's
    link->utf8 = earlier_utf8;
    return;
  }
  if (link->section) link->section = Unescaped(*link->section);
  if (!owner->empty()) link->owner = Unescaped(*owner);
}

// The toolkit's section of an Internet shortcut, from the line end before it.
std::string OwnSection() { return std::string("\n[pindrel]\r\nMark=") + kMarker + "\r\n"; }

}  // namespace

std::string ShellLinkRecordText(const std::optional<std::string>& section,
                                const std::optional<std::string>& owner) {
  return std::string(kMarker) + "\n" + RecordLines(section, owner, "\n");
}

std::optional<RecordedLink> ReadShellLinkRecordText(std::string_view record) {
  const std::string mark = std::string(kMarker) + "\n";
  if (!record.starts_with(mark)) return std::nullopt;
  RecordedLink link;
  ReadRecordLines(record, mark.size(), true, &link);
  return link;
}

std::string InternetShortcutText(std::string_view url, std::string_view icon_lines,
                                 const std::optional<std::string>& section,
                                 const std::optional<std::string>& owner) {
  std::string text = "[InternetShortcut]\r\nURL=" + std::string(url) + "\r\n";
  text += icon_lines;
  text += std::string_view(OwnSection()).substr(1);
  return text + RecordLines(section, owner, "\r\n");
}

std::optional<RecordedLink> ReadInternetShortcutText(std::string_view text) {
  const std::string own = OwnSection();
  const std::size_t at = text.find(own);
  if (at == std::string_view::npos) return std::nullopt;
  RecordedLink link;
  link.url = LineValue(text, "URL", 0);
  ReadRecordLines(text, at + own.size(), false, &link);
  return link;
}

}  // namespace stkit
