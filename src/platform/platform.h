// The services a run asks of its platform: the one seam between the program and the system, so
// that a recording stand-in can take the system's place in tests.
#pragma once

#include <string>

namespace pindrel {

class Platform {
 public:
  virtual ~Platform() = default;

  /// Everything that follows the program's own name on its command line, as one text.
  virtual std::wstring ArgumentText() = 0;

  /// The directory that holds the program's executable file.
  virtual std::wstring ExecutableDirectory() = 0;

  /// Shows `text` in a modal message box with an OK button alone and returns once it is closed.
  virtual void ShowMessage(const std::wstring& text) = 0;

  /// The profile-string service: places the value of `key` in `section` of `file` (or
  /// `default_value`) into `buffer`, at most `size` - 1 characters followed by a NUL, and returns
  /// the count placed.
  virtual unsigned GetPrivateProfileStringA(const std::wstring& section, const std::wstring& key,
                                            const std::wstring& default_value, std::wstring& buffer,
                                            unsigned size, const std::wstring& file) = 0;

  /// The setup toolkit's calls; nonzero means made.
  virtual int fCreateShellFolder(const std::wstring& group) = 0;
  virtual int fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                               const std::wstring& location, const std::wstring& arguments) = 0;

  /// Ends the process. A stand-in may return; the caller then returns at once.
  virtual void EndProcess() = 0;
};

/// What separates a directory from the names inside it on this system.
extern const wchar_t kPathSeparator;

}  // namespace pindrel
