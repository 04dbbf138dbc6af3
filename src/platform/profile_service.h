// The system's profile-string service: Windows' own in kernel32 (profile_service-win32.cc),
// elsewhere the settings reader's (ini/profile_string.h), which reads the file with the scanner's
// rules, skips a UTF-8 byte order mark and reads a UTF-16 LE file (with its mark) in the locale's
// charset as kernel32 does, or for the run's own reader in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "ini/profile_string.h"

namespace pindrel {

/// The service for one run: what it keeps of the settings it read dies with it.
class ProfileService {
 public:
  /// `kept`: the run's settings file kept open between its readers, if any.
  explicit ProfileService(ini::KeptFile* kept = nullptr) : reader_(ini::Utf16Text::kUtf8, kept) {}

  /// The system's GetPrivateProfileStringA, with the contract that ours states where it is
  /// written (ini::ProfileReader::GetProfileString), which also says what ours reads and keeps.
  unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                    char* buffer, unsigned size, const char* file);

  /// From now on, the lookups of `keys` (ANSI texts) with buffers of at most `size` bytes in the
  /// section read last answer from one version of the settings file, whatever happens to it
  /// meanwhile. Windows' own service reads the file at every lookup.
  void KeepOneVersion(const std::vector<std::string>& keys, unsigned size);

  /// Our own reader, for what the system's service cannot read as it is meant (settings in UTF-8
  /// or UTF-16, a path outside the ANSI code page); it keeps one version where this service does,
  /// and hands a UTF-16 file's values on in UTF-8.
  ini::ProfileReader& reader() { return reader_; }

 private:
  ini::ProfileReader reader_;
};

/// One lookup with a service of its own, which keeps nothing, in the system's form: kernel32's,
/// which hands a UTF-16 file's values on in the ANSI charset.
unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file);

}  // namespace pindrel
