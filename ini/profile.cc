// One value of one section, with the section kept for the lookups that follow.
#include "ini/profile.h"

#include <cstring>
#include <string>

#include "ini/scanner.h"
#include "ini/settings_file.h"
#include "ini/settings_text.h"
#include "text/ansi.h"

namespace ini {
namespace {

// The section sought last in the file read last, kept whole, so that the run's lookups in one
// section read the file once and all see the same version of it, even when the file is rewritten
// in place between them. Used while the file keeps its identity, size and time; a file that has
// visibly changed is read anew.
struct SectionCache {
  std::string path, section;
  FileIdentity identity;
  bool found = false;  // the file has such a section
  std::string bytes;   // what follows its header, from the header's line end to the next header
  bool valid = false;

  bool Holds(const std::string& file, std::string_view name, const FileIdentity& id) const {
    return valid && path == file && section == name && identity == id;
  }
};

SectionCache cache;
bool keep_first = false;

bool TakeValue(Scanner& scanner, std::string* value) {
  std::string_view found;
  if (!scanner.Finish(&found)) return false;
  value->assign(found);
  return true;
}

// Scans `file` for the value; `keep` as for Scanner. False when there is none.
bool ReadValue(const char* section, const char* key, std::size_t keep, const char* file,
               std::string* value) {
  const auto from_cache = [&] {
    if (!cache.found) return false;
    Scanner scanner(section, key, keep, /*resume=*/true);
    scanner.Feed(cache.bytes);
    return TakeValue(scanner, value);
  };
  if (keep_first && cache.valid && cache.path == file && cache.section == section) {
    return from_cache();
  }
  SettingsFile in(file);
  if (in.access() != Access::kOk) {
    if (keep_first) cache = {file, section, {}, false, {}, true};
    return false;
  }
  if (cache.Holds(file, section, in.identity())) return from_cache();
  // The whole section is scanned, to keep it for the lookups that follow.
  Scanner scanner(section, key, keep, /*resume=*/false, /*whole_section=*/true);
  std::string section_bytes;
  bool capturing = false;
  long long fed = 0;  // bytes handed to the scanner before this piece
  const bool read = ReadSettingsText(in, [&](std::string_view piece) {
    const bool more = scanner.Feed(piece);
    if (capturing) {
      section_bytes.append(piece);
    } else if (scanner.header_end() >= 0) {
      capturing = true;
      section_bytes.assign(piece.substr(static_cast<std::size_t>(scanner.header_end() - fed)));
    }
    fed += static_cast<long long>(piece.size());
    return more;
  });
  const bool has_value = TakeValue(scanner, value);
  if (read) {
    cache = {file, section, in.identity(), scanner.header_end() >= 0, {}, true};
    if (cache.found) {
      section_bytes.resize(static_cast<std::size_t>(scanner.section_end() - scanner.header_end()));
      cache.bytes = std::move(section_bytes);
    }
  }
  return has_value;
}

}  // namespace

void KeepFirstVersion() { keep_first = true; }

unsigned GetProfileString(const char* section, const char* key, const char* default_value,
                          char* buffer, unsigned size, const char* file) {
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
  const std::size_t count = charset::WholeCharacterPrefix(text, size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<unsigned>(count);
}

}  // namespace ini
