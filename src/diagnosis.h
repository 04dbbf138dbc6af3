// Why a lookup in the settings file found no value, for a message that tells the user what to fix.
// Read only after a lookup has failed: a run that finds its values never reads the file again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/settings_file.h"

namespace pindrel {

struct LookupFailure {
  enum class Cause {
    kNoFile,
    kUnreadable,
    kNotPlainFile,
    kNoSection,
    kNoKey,
    kEmptyValue,
    kUnknown
  };
  Cause cause = Cause::kUnknown;
  std::string why;           // kUnreadable: the system's reason
  std::size_t sections = 0;  // kNoSection: how many sections the file has
  std::vector<std::string>
      nearest;          // kNoSection: the names nearest to the one sought, nearest first
  std::string instead;  // kNoKey: a key of the section that looks meant for the one sought
};

/// Why looking up each of `keys` in `section` of `file` (texts in the ANSI charset) places no
/// value, by the rules of the settings reader, from one reading of the file (the run's `kept`
/// file, when given).
std::vector<LookupFailure> DiagnoseLookups(std::string_view section,
                                           const std::vector<std::string>& keys,
                                           const std::string& file, ini::KeptFile* kept = nullptr);

/// A section's values as a run reads them (ANSI texts): a key that cannot be read leaves its value
/// empty.
struct SectionValues {
  std::string section, title, location, group;
  // The optional keys' values, in the order of kSectionKeys after the group: empty for none.
  std::string icon, description, keywords, arguments, working_folder, terminal;
};

/// Every section of a settings file that a lookup finds, in file order, read in one pass; or why
/// the file cannot be read.
struct SettingsOutline {
  std::vector<SectionValues> sections;
  std::optional<LookupFailure> failure;  // kNoFile, kUnreadable or kNotPlainFile
};
SettingsOutline ReadSettingsOutline(const std::string& file, ini::KeptFile* kept = nullptr);

/// The section of `outline` named `section` (ignoring ASCII case), or null.
const SectionValues* FindSection(const SettingsOutline& outline, std::string_view section);

/// True when `file` can be read and has a section named `section`.
bool HasSection(std::string_view section, const std::string& file, ini::KeptFile* kept = nullptr);

/// The edit distance of `a` and `b`, ignoring ASCII case: insertions, deletions, changes and
/// swaps of two neighbours count one each.
std::size_t NameDistance(std::string_view a, std::string_view b);

}  // namespace pindrel
