// A settings file's sections in one pass.
#include "ini/outline.h"

#include <cerrno>
#include <cstring>

#include "ini/scanner.h"
#include "ini/settings_text.h"
#include "text/ascii.h"

namespace ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A header's name from what its brackets hold: leading blanks dropped; ended by a NUL, with the
// blanks before it, or else trailing blanks dropped.
std::string_view HeaderName(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) return text.substr(0, nul);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void Outline::Feed(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t end = piece.find_first_of("\r\n");
    std::string_view part = piece.substr(0, end);
    // What part of the line is known, by its first byte past blanks: a '[' may start a header,
    // anything else does not.
    while (line_state_ == Line::kStart && !part.empty()) {
      if (IsBlank(part.front())) {
        line_.push_back(part.front());
        part.remove_prefix(1);
      } else {
        line_state_ = part.front() == '[' ? Line::kBracket : Line::kPlain;
        if (line_state_ == Line::kPlain && in_section_) body_ += line_;
        if (line_state_ == Line::kPlain) line_.clear();
      }
    }
    if (line_state_ == Line::kPlain) {
      if (in_section_) body_ += part;
    } else {
      line_ += part;
    }
    if (end == std::string_view::npos) return;
    EndLine();
    if (in_section_) body_.push_back(piece[end]);
    piece.remove_prefix(end + 1);
  }
}

void Outline::EndLine() {
  const std::size_t bracket = line_.find('[');
  const std::size_t close = line_state_ == Line::kBracket ? line_.rfind(']') : std::string::npos;
  if (close != std::string::npos && close > bracket) {
    EndSection();
    // The blanks before the '[' belong to the text before the header.
    std::string_view name = std::string_view(line_).substr(bracket + 1, close - bracket - 1);
    name = HeaderName(name);
    name_.assign(name);
    found_ = !name.empty() && seen_.insert(charset::AsciiLowered(name)).second;
    in_section_ = true;
    body_.clear();
  } else if (in_section_) {
    body_ += line_;
  }
  line_.clear();
  line_state_ = Line::kStart;
}

void Outline::EndSection() {
  if (!in_section_) return;
  // The blanks before the next header's '[' are part of this section's text.
  const std::size_t bracket = line_.find('[');
  if (bracket != std::string::npos) body_.append(line_, 0, bracket);
  visit_(Section{name_, body_, found_});
}

void Outline::Finish() {
  EndLine();  // the last line, without a line end
  if (in_section_) visit_(Section{name_, body_, found_});
  in_section_ = false;
}

std::optional<std::string> Lookup(std::string_view body, std::string_view key, std::size_t keep) {
  Scanner scanner("", key, keep, /*resume=*/true);
  scanner.Feed(body);
  std::string_view value;
  if (!scanner.Finish(&value)) return std::nullopt;
  return std::string(value);
}

Access ReadOutline(const std::string& path, const std::function<void(const Section&)>& visit,
                   std::string* why) {
  SettingsFile file(path);
  if (file.access() != Access::kOk) {
    if (why) *why = file.why();
    return file.access();
  }
  Outline outline(visit);
  const bool read = ReadSettingsText(file, [&](std::string_view piece) {
    outline.Feed(piece);
    return true;
  });
  outline.Finish();
  if (!read) {
    if (why) *why = std::strerror(EIO);
    return Access::kUnreadable;
  }
  return Access::kOk;
}

}  // namespace ini
