// The settings file read once more, after a failed lookup, through the reader's outline: the
// verdict, and the names that may have been meant.
#include "diagnosis.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ini/header_search.h"
#include "ini/outline.h"
#include "ini/profile_string.h"
#include "platform/settings_values.h"
#include "settings.h"
#include "text/ansi.h"
#include "text/ascii.h"

namespace pindrel {
namespace {

// Keys in English, or in other words, that people write for the ones pindrel reads.
bool MeantFor(std::string_view written, std::string_view key) {
  static const std::pair<std::string_view, std::string_view> kOthers[] = {
      {"titel", "title"},
      {"titel", "name"},
      {"titel", "titre"},
      {"locatie", "location"},
      {"locatie", "path"},
      {"locatie", "target"},
      {"locatie", "exec"},
      {"locatie", "command"},
      {"locatie", "url"},
      {"folder", "group"},
      {"folder", "map"},
      {"folder", "directory"},
      {"icoon", "icon"},
      {"omschrijving", "description"},
      {"omschrijving", "comment"},
      {"trefwoorden", "keywords"},
      {"trefwoorden", "tags"},
      {"argumenten", "arguments"},
      {"argumenten", "args"},
      {"werkmap", "workdir"},
      {"werkmap", "working_folder"},
      {"werkmap", "cwd"},
      {"terminal", "console"}};
  for (const auto& [ours, other] : kOthers) {
    if (text::EqualsIgnoringAsciiCase(key, ours) && text::EqualsIgnoringAsciiCase(written, other))
      return true;
  }
  return written.size() > 2 && NameDistance(written, key) <= 2;
}

// The first key of a section's text, handed over piece by piece, that looks meant for `key`, by
// the names a lookup compares. A name longer than kLongest is meant for no key of ours.
class KeyMeantFor {
 public:
  explicit KeyMeantFor(std::string_view key)
      : key_(key),
        lines_({[this](std::optional<std::string_view> name) {
                  if (!name || name->empty() || text::EqualsIgnoringAsciiCase(*name, key_) ||
                      !MeantFor(*name, key_)) {
                    return ini::KeyLines::Want::kNothing;
                  }
                  found_ = *name;
                  return ini::KeyLines::Want::kNothingMore;
                },
                [](std::string_view) {}},
               kLongest, 0) {}
  KeyMeantFor(const KeyMeantFor&) = delete;

  void Feed(std::string_view piece) { lines_.Feed(piece); }

  const std::string& Finish() {
    lines_.Finish();
    return found_;
  }

 private:
  static constexpr std::size_t kLongest = 256;

  std::string_view key_;
  std::string found_;
  ini::KeyLines lines_;
};

// The names of `headers` nearest to `section`, nearest first, three at most: close names only, a
// few edits for a name of this length.
std::vector<std::string> Nearest(const std::vector<std::string>& headers,
                                 std::string_view section) {
  std::vector<std::pair<std::size_t, std::string>> nearest;
  const std::size_t limit = 1 + section.size() / 4;
  for (const std::string& name : headers) {
    if (name.empty() || name.size() > section.size() + limit) continue;
    const std::size_t distance = NameDistance(name, section);
    if (distance == 0 || distance > limit) continue;
    if (std::any_of(nearest.begin(), nearest.end(), [&](const auto& known) {
          return text::EqualsIgnoringAsciiCase(known.second, name);
        })) {
      continue;
    }
    nearest.emplace_back(distance, name);
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (nearest.size() > 3) nearest.pop_back();
  }
  std::vector<std::string> names;
  for (auto& [distance, name] : nearest) names.push_back(std::move(name));
  return names;
}

LookupFailure Failure(ini::Access access, std::string why) {
  LookupFailure failure;
  using Cause = LookupFailure::Cause;
  failure.cause = access == ini::Access::kNoFile         ? Cause::kNoFile
                  : access == ini::Access::kNotPlainFile ? Cause::kNotPlainFile
                                                         : Cause::kUnreadable;
  failure.why = std::move(why);
  return failure;
}

}  // namespace

std::vector<LookupFailure> DiagnoseLookups(std::string_view section,
                                           const std::vector<std::string>& keys,
                                           const std::string& file, ini::KeptFile* kept) {
  std::vector<std::string> headers;
  bool has_section = false;
  std::vector<std::optional<std::string>> values(keys.size());
  std::vector<std::string> instead(keys.size());
  std::string why;
  std::vector<std::unique_ptr<KeyMeantFor>> meant;
  for (const std::string& key : keys) meant.push_back(std::make_unique<KeyMeantFor>(key));
  bool in_section = false;
  ini::Outline::Events events = ini::SectionsWith(keys, 1, [&](const ini::Section& s) {
    headers.push_back(s.name);
    if (!s.found || !text::EqualsIgnoringAsciiCase(s.name, section)) return;
    has_section = true;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      values[i] = s.values[i];
      if (!values[i]) instead[i] = meant[i]->Finish();
    }
  });
  // The text of the section sought is also searched for keys meant for the ones sought.
  events.header = [&, header = std::move(events.header)](std::string_view name, bool found) {
    in_section = found && text::EqualsIgnoringAsciiCase(name, section);
    header(name, found);
  };
  events.body = [&, body = std::move(events.body)](std::string_view piece) {
    if (in_section) {
      for (const auto& key : meant) key->Feed(piece);
    }
    body(piece);
  };
  const ini::Access access = ini::ReadOutline(file, std::move(events), &why, kept);
  if (access != ini::Access::kOk) return {keys.size(), Failure(access, why)};
  std::vector<LookupFailure> failures(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    LookupFailure& failure = failures[i];
    if (!has_section) {
      failure.cause = LookupFailure::Cause::kNoSection;
      failure.sections = headers.size();
      failure.nearest = Nearest(headers, section);
    } else if (!values[i]) {
      failure.cause = LookupFailure::Cause::kNoKey;
      failure.instead = instead[i];
    } else if (values[i]->empty()) {
      failure.cause = LookupFailure::Cause::kEmptyValue;
    }
  }
  return failures;
}

SettingsOutline ReadSettingsOutline(const std::string& file, ini::KeptFile* kept) {
  SettingsOutline outline;
  std::string why;
  // The bytes that a run's lookups read, which SettingsValue cuts as a run's lookup does.
  std::vector<std::string> keys;
  for (const wchar_t* key : kSectionKeys) keys.push_back(text::ToAnsi(key));
  const ini::Access access = ini::ReadOutline(
      file,
      ini::SectionsWith(keys, ValueBytesFor(kValueBufferSize),
                        [&](const ini::Section& s) {
                          if (!s.found) return;
                          SectionValues& values = outline.sections.emplace_back();
                          values.section = s.name;
                          std::string* fields[] = {
                              &values.title,     &values.location,       &values.group,
                              &values.icon,      &values.description,    &values.keywords,
                              &values.arguments, &values.working_folder, &values.terminal};
                          static_assert(std::size(fields) == std::size(kSectionKeys));
                          for (std::size_t i = 0; i < std::size(fields); ++i) {
                            if (const auto& found = s.values[i]) *fields[i] = *found;
                          }
                        }),
      &why, kept);
  if (access != ini::Access::kOk) outline.failure = Failure(access, why);
  return outline;
}

const SectionValues* FindSection(const SettingsOutline& outline, std::string_view section) {
  for (const SectionValues& values : outline.sections) {
    if (text::EqualsIgnoringAsciiCase(values.section, section)) return &values;
  }
  return nullptr;
}

bool HasSection(std::string_view section, const std::string& file, ini::KeptFile* kept) {
  return ini::HasSection(std::string(section), file, kept);
}

std::size_t NameDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment over three rows.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = text::AsciiLower(a[i - 1]) == text::AsciiLower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && text::AsciiLower(a[i - 1]) == text::AsciiLower(b[j - 2]) &&
          text::AsciiLower(a[i - 2]) == text::AsciiLower(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace pindrel
