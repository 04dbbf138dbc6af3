// What the line for a value that was not found says: which key, section and file, and why.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "diagnosis.h"
#include "ini/encoding.h"
#include "ini/settings_file.h"

namespace pindrel {

/// Tells, one lookup after another, why values were not found. A cause that concerns the whole
/// file or section is told once in full; the lookups after it that fail for it name their key only.
class NotFoundTeller {
 public:
  /// `kept`: the run's settings file kept open between its readers, if any.
  explicit NotFoundTeller(ini::KeptFile* kept = nullptr) : kept_(kept) {}

  /// The detail for the "not found" of `key` in `section` of `file`, e.g.
  /// `"titel" in [XTrem] of /opt/app/pindrel.ini: no such section (the file has 2; did you mean
  /// [Xtreme]?)`.
  /// `encoding`: how the readers hand on the file's bytes (SettingsEncoding).
  std::wstring Tell(const std::wstring& section, const std::wstring& key, const std::wstring& file,
                    ini::Encoding encoding);

  /// Why the lookup of `key` (one of kSectionKeys) in `section` of `file` places no value. The
  /// section's keys are diagnosed together, from one reading of the file, kept for the next key
  /// of the same section until another is asked about.
  const LookupFailure& Diagnose(const std::wstring& section, const std::wstring& key,
                                const std::wstring& file, ini::Encoding encoding);

 private:
  std::set<std::wstring> told_;  // the causes of whole files and sections told already
  std::wstring last_file_, last_section_;
  std::vector<LookupFailure> last_;  // of each of kSectionKeys in them
  ini::KeptFile* kept_;
};

/// The line's words for `failure` after the place it names, for the key `key` (ANSI text) of a
/// settings file whose bytes the readers hand on as `encoding` says.
std::wstring Reason(const LookupFailure& failure, const std::string& key, ini::Encoding encoding);

}  // namespace pindrel
