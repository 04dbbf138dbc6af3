// One value of one section, with the section kept for the lookups that follow.
#include "ini/profile_string.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ini/scanner.h"
#include "ini/settings_file.h"
#include "ini/settings_text.h"
#include "text/ansi.h"

namespace ini {
namespace {

// A section's text is kept whole up to this size; of a longer one, only the values of the keys
// declared with KeepFirstVersion, so that memory stays bounded whatever the file holds.
constexpr std::size_t kKeptSectionBytes = 64 * 1024;

bool TakeValue(Scanner& scanner, std::string* value) {
  std::string_view found;
  if (!scanner.Finish(&found)) return false;
  value->assign(found);
  return true;
}

}  // namespace

std::optional<bool> ProfileReader::FromCache(std::string_view section, std::string_view key,
                                             std::size_t keep, std::string* value) const {
  if (!cache_.found) return false;
  for (const KeptValue& kept : cache_.values) {
    if (kept.key != key || kept.keep < keep) continue;
    if (kept.value) value->assign(kept.value->substr(0, keep));
    return kept.value.has_value();
  }
  if (!cache_.has_bytes) return std::nullopt;
  Scanner scanner(section, key, keep, /*resume=*/true);
  scanner.Feed(cache_.bytes);
  return TakeValue(scanner, value);
}

bool ProfileReader::ReadValue(const char* section, const char* key, std::size_t keep,
                              const char* file, std::string* value) {
  if (keep_first_ && cache_.valid && cache_.path == file && cache_.section == section) {
    if (const auto answer = FromCache(section, key, keep, value)) return *answer;
  }
  SettingsFile in(file, kept_);
  if (in.access() != Access::kOk) {
    if (keep_first_) cache_ = {file, section, {}, false, {}, false, {}, {}, true};
    return false;
  }
  if (cache_.Holds(file, section, in.identity())) {
    if (const auto answer = FromCache(section, key, keep, value)) return *answer;
  }
  // The section is scanned to its end, to keep it, or the values of the declared keys, for the
  // lookups that follow.
  Scanner scanner(section, key, keep, /*resume=*/false, /*whole_section=*/true);
  std::vector<Scanner> others;
  others.reserve(declared_keys_.size());
  for (const std::string& other : declared_keys_) {
    if (other != key) others.emplace_back(section, other, declared_keep_, /*resume=*/true);
  }
  std::string section_bytes;
  bool capturing = false;
  long long fed = 0;  // bytes handed to the scanner before this piece
  const bool read = ReadSettingsText(
      in,
      [&](std::string_view piece) {
        const bool more = scanner.Feed(piece);
        if (!capturing && scanner.header_end() >= 0) {
          capturing = true;
          piece.remove_prefix(static_cast<std::size_t>(scanner.header_end() - fed));
        } else if (!capturing) {
          fed += static_cast<long long>(piece.size());
          return more;
        }
        for (Scanner& other : others) other.Feed(piece);
        if (section_bytes.size() <= kKeptSectionBytes) section_bytes.append(piece);
        fed += static_cast<long long>(piece.size());
        return more;
      },
      utf16_);
  const bool has_value = TakeValue(scanner, value);
  if (read) {
    cache_ = {
        file, section, in.identity(), scanner.header_end() >= 0, scanner.written_name(), false,
        {},   {},      true};
    if (cache_.found) {
      const auto size = static_cast<std::size_t>(scanner.section_end() - scanner.header_end());
      cache_.has_bytes = size <= kKeptSectionBytes && size <= section_bytes.size();
      if (cache_.has_bytes) {
        section_bytes.resize(size);
        cache_.bytes = std::move(section_bytes);
      }
      cache_.values.push_back({key, keep, has_value ? std::optional(*value) : std::nullopt});
      std::size_t i = 0;
      for (const std::string& other : declared_keys_) {
        if (other == key) continue;
        std::string found;
        const bool has = TakeValue(others[i++], &found);
        cache_.values.push_back({other, declared_keep_, has ? std::optional(found) : std::nullopt});
      }
    }
  }
  return has_value;
}

void ProfileReader::KeepFirstVersion(const std::vector<std::string>& keys, unsigned size) {
  keep_first_ = true;
  declared_keys_ = keys;
  declared_keep_ = size + std::size_t{8};
}

std::optional<std::string> ProfileReader::SectionAsWritten(const std::string& section,
                                                           const std::string& file) {
  if (keep_first_ && cache_.valid && cache_.path == file && cache_.section == section) {
    return cache_.found ? std::optional(cache_.written) : std::nullopt;
  }
  SettingsFile in(file, kept_);
  if (in.access() != Access::kOk || section.empty()) return std::nullopt;
  Scanner scanner(section, "", 0);
  ReadSettingsText(
      in, [&](std::string_view piece) { return scanner.Feed(piece) && scanner.header_end() < 0; },
      utf16_);
  if (scanner.header_end() < 0) return std::nullopt;
  return scanner.written_name();
}

bool HasSection(const std::string& section, const std::string& file, KeptFile* kept) {
  return ProfileReader(Utf16Text::kUtf8, kept).SectionAsWritten(section, file).has_value();
}

unsigned ProfileReader::GetProfileString(const char* section, const char* key,
                                         const char* default_value, char* buffer, unsigned size,
                                         const char* file) {
  if (size == 0) return 0;
  if (section == nullptr || key == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  std::string value;
  // A character that starts before the cut is kept whole or dropped: keep a few bytes past it.
  const bool found = file != nullptr && ReadValue(section, key, size + 8, file, &value);
  const std::string_view text =
      found ? std::string_view(value) : std::string_view(default_value ? default_value : "");
  const std::size_t count = text::WholeCharacterPrefix(text, size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<unsigned>(count);
}

unsigned GetProfileString(const char* section, const char* key, const char* default_value,
                          char* buffer, unsigned size, const char* file) {
  return ProfileReader(Utf16Text::kAnsi)
      .GetProfileString(section, key, default_value, buffer, size, file);
}

}  // namespace ini
