// The main window: its settings fields and the procedures of one run, which makes a program group
// and a shell link in it from one section of the settings file beside the executable.
#pragma once

#include <string>

#include "platform/platform.h"

namespace pindrel {

/// Where a link goes, relative to the Programs folder: back into the Programs folder itself, then
/// into its group.
inline constexpr wchar_t kLinkFolderPrefix[] = L"..\\..\\Start Menu\\Programs\\";

class Form1 {
 public:
  explicit Form1(Platform& platform) : platform_(platform) {}

  /// The whole run: reads the section named on the command line, has the group and the link
  /// made, and ends the process. Without an argument text it ends at once.
  void Form_Load();

  /// Reads "titel", "locatie" and "folder" of `section` into the settings fields; each that cannot
  /// be read costs one "not found" message and leaves its field as it was.
  void ReadIni(const std::wstring& section);

  /// Has the toolkit make the program group `strFolderName`, unless that is empty.
  void CreateShellGroup(std::wstring strFolderName);

  // The settings fields.
  std::wstring strFolder;   // "folder"; once the link is due, the link folder path
  std::wstring strTitel;    // "titel"
  std::wstring strLocatie;  // "locatie"

 private:
  Platform& platform_;
};

}  // namespace pindrel
