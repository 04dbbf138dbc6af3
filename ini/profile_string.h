// The profile-string service of Windows, as our reader answers it: one value of one section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/settings_file.h"
#include "ini/settings_text.h"

namespace ini {

/// Lookups of values in settings files by Windows' rules, keeping the section found last for the
/// lookups that follow; what it keeps dies with it.
class ProfileReader {
 public:
  /// `utf16`: the form in which it reads a UTF-16 file's values.
  /// `kept`: the run's file kept open between its readers, if any.
  explicit ProfileReader(Utf16Text utf16 = Utf16Text::kUtf8, KeptFile* kept = nullptr)
      : utf16_(utf16), kept_(kept) {}

  /// Places the value of `key` in the first section named `section` of `file` into `buffer`, or
  /// `default_value` when there is none, cut to at most `size` - 1 bytes on a character boundary
  /// and ended by a NUL. Returns the count of bytes placed, without the NUL. An empty value, a
  /// missing key, section or file, and a file that cannot be read all place the default. Null
  /// names are not supported (Windows lists names for them): nothing is placed and the result
  /// is 0.
  ///
  /// Reads only a plain file (never a FIFO or a device), never past the size it had when
  /// opened, and keeps the section it found last: a following lookup in the same section of the
  /// same file, unchanged in identity, size and time, is answered from what was kept, so that
  /// the lookups of one run read the file once and see one version of it. Memory stays bounded:
  /// a section's text is kept whole only when short; of a longer one, the values of the keys
  /// declared with KeepFirstVersion, read in the same pass.
  unsigned GetProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, unsigned size, const char* file);

  /// From now on, a lookup in the section kept last answers from what was kept, whatever happens
  /// to the file meanwhile (rewritten, replaced, removed), and a file that could not be opened
  /// stays unopened for it: for a run whose lookups must all see one version of its settings.
  /// That holds for the declared `keys`, looked up with buffers of at most `size` bytes, in a
  /// section of any length; for other keys only in a short section.
  void KeepFirstVersion(const std::vector<std::string>& keys, unsigned size);

  /// The name of the section of `file` that a lookup of `section` reads, as its header writes it
  /// (it differs in ASCII case at most); nothing when there is none. A reader that keeps the
  /// first version answers from it.
  std::optional<std::string> SectionAsWritten(const std::string& section, const std::string& file);

 private:
  struct KeptValue {
    std::string key;
    std::size_t keep;                  // how many of its bytes were kept
    std::optional<std::string> value;  // none: the section has no such key
  };
  // The section sought last in the file read last, used while the file keeps its identity, size
  // and time; a file that has visibly changed is read anew.
  struct SectionCache {
    std::string path, section;
    FileIdentity identity;
    bool found = false;      // the file has such a section
    std::string written;     // its name as its header writes it
    bool has_bytes = false;  // its whole text is kept
    std::string bytes;  // what follows its header, from the header's line end to the next header
    std::vector<KeptValue> values;
    bool valid = false;

    bool Holds(const std::string& file, std::string_view name, const FileIdentity& id) const {
      return valid && path == file && section == name && identity == id;
    }
  };

  // The answer kept for `key`, needing `keep` bytes of it; none when it was not kept.
  std::optional<bool> FromCache(std::string_view section, std::string_view key, std::size_t keep,
                                std::string* value) const;
  // Scans `file` for the value; `keep` as for Scanner. False when there is none.
  bool ReadValue(const char* section, const char* key, std::size_t keep, const char* file,
                 std::string* value);

  SectionCache cache_;
  Utf16Text utf16_;
  KeptFile* kept_;
  bool keep_first_ = false;
  std::vector<std::string> declared_keys_;
  std::size_t declared_keep_ = 0;
};

/// One lookup by a reader of its own (ProfileReader::GetProfileString), which keeps nothing, as
/// kernel32 makes it: a UTF-16 file's values in the ANSI charset.
unsigned GetProfileString(const char* section, const char* key, const char* default_value,
                          char* buffer, unsigned size, const char* file);

/// True when `file` can be read and has a section named `section` that a lookup finds (the first
/// of its name, not empty): read only up to its header, with the search for headers that lookups
/// use (from the run's `kept` file, when given).
bool HasSection(const std::string& section, const std::string& file, KeptFile* kept = nullptr);

}  // namespace ini
