// The toolkit's own texts in its Windows links.
#include "stkit/windows/record_texts.h"

#include "stkit/common/request.h"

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

// The toolkit's section of an Internet shortcut, from the line end before it.
std::string OwnSection() { return std::string("\n[pindrel]\r\nMark=") + kMarker + "\r\n"; }

}  // namespace

std::string ShellLinkRecordText(const std::optional<std::string>& section) {
  std::string record = std::string(kMarker) + "\n";
  if (section) record += "Section=" + *section + "\n";
  return record;
}

std::optional<RecordedLink> ReadShellLinkRecordText(std::string_view record) {
  const std::string mark = std::string(kMarker) + "\n";
  if (!record.starts_with(mark)) return std::nullopt;
  return RecordedLink{LineValue(record, "Section", mark.size()), std::nullopt};
}

std::string InternetShortcutText(std::string_view url, std::string_view icon_lines,
                                 const std::optional<std::string>& section) {
  std::string text = "[InternetShortcut]\r\nURL=" + std::string(url) + "\r\n";
  text += icon_lines;
  text += std::string_view(OwnSection()).substr(1);
  if (section) text += "Section=" + *section + "\r\n";
  return text;
}

std::optional<RecordedLink> ReadInternetShortcutText(std::string_view text) {
  const std::string own = OwnSection();
  const std::size_t at = text.find(own);
  if (at == std::string_view::npos) return std::nullopt;
  return RecordedLink{LineValue(text, "Section", at + own.size()), LineValue(text, "URL", 0)};
}

}  // namespace stkit
