// A settings file's sections in one pass.
#include "ini/outline.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "ini/header_search.h"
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

void Outline::Body(std::string_view piece) {
  if (in_section_ && !piece.empty()) events_.body(piece);
}

void Outline::Feed(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t end = LineEndIn(piece);
    std::string_view part = piece.substr(0, end);
    // What the line is, by its first byte past blanks: a '[' may start a header, anything else
    // does not. The blanks before a '[' belong to the text before it in either case.
    if (line_state_ == Line::kStart) {
      const std::size_t first = part.find_first_not_of(" \t");
      Body(part.substr(0, first));
      part.remove_prefix(std::min(first, part.size()));
      if (!part.empty()) line_state_ = part.front() == '[' ? Line::kBracket : Line::kPlain;
    }
    if (line_state_ == Line::kPlain || line_spilled_) {
      Body(part);
      if (line_spilled_ && part.find(']') != std::string_view::npos) line_closed_ = true;
    } else if (line_state_ == Line::kBracket) {
      if (line_.size() + part.size() <= kMaxHeaderLine) {
        line_ += part;
      } else {
        // Too long to keep: handed on as text for the section before it, which a header line
        // would have ended, so that only a key of its length and first bytes could be misread.
        line_spilled_ = true;
        line_closed_ =
            line_.find(']') != std::string::npos || part.find(']') != std::string_view::npos;
        Body(line_);
        Body(part);
        line_.clear();
      }
    }
    if (end == std::string_view::npos) return;
    EndLine();
    Body(piece.substr(end, 1));
    piece.remove_prefix(end + 1);
  }
}

void Outline::EndLine() {
  const bool header = line_spilled_ ? line_closed_ : line_.rfind(']') != std::string::npos;
  if (line_state_ == Line::kBracket && header) {
    if (in_section_) events_.end();
    const std::string_view name =
        line_spilled_ ? std::string_view()
                      : HeaderName(std::string_view(line_).substr(1, line_.rfind(']') - 1));
    const bool found = !name.empty() && seen_.insert(text::AsciiLowered(name)).second;
    in_section_ = true;
    events_.header(name, found && !line_spilled_);
  } else {
    Body(line_);
  }
  line_.clear();
  line_state_ = Line::kStart;
  line_spilled_ = line_closed_ = false;
}

void Outline::Finish() {
  EndLine();  // the last line, without a line end
  if (in_section_) events_.end();
  in_section_ = false;
}

KeyValues::KeyValues(const std::vector<std::string>& keys, std::size_t keep)
    : keys_(keys), keep_(keep) {
  Finish();
}

void KeyValues::Feed(std::string_view piece) {
  for (Scanner& scanner : scanners_) scanner.Feed(piece);
}

std::vector<std::optional<std::string>> KeyValues::Finish() {
  std::vector<std::optional<std::string>> values;
  for (Scanner& scanner : scanners_) {
    std::string_view value;
    values.push_back(scanner.Finish(&value) ? std::optional<std::string>(value) : std::nullopt);
  }
  scanners_.clear();
  scanners_.reserve(keys_.size());
  for (const std::string& key : keys_) scanners_.emplace_back("", key, keep_, /*resume=*/true);
  return values;
}

Outline::Events SectionsWith(const std::vector<std::string>& keys, std::size_t keep,
                             std::function<void(const Section&)> visit) {
  struct State {
    KeyValues values;
    Section section;
    std::function<void(const Section&)> visit;
  };
  const auto state = std::make_shared<State>(State{KeyValues(keys, keep), {}, std::move(visit)});
  return {[state](std::string_view name, bool found) {
            state->section = {std::string(name), found, {}};
          },
          [state](std::string_view piece) { state->values.Feed(piece); },
          [state] {
            state->section.values = state->values.Finish();
            state->visit(state->section);
          }};
}

Access ReadOutline(const std::string& path, Outline::Events events, std::string* why) {
  SettingsFile file(path);
  if (file.access() != Access::kOk) {
    if (why) *why = file.why();
    return file.access();
  }
  Outline outline(std::move(events));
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
