// The real platform: the system's own services behind the program's seam.
#pragma once

#include <string>

#include "platform/not_found.h"
#include "platform/platform.h"
#include "platform/toolkit.h"

namespace pindrel {

class SystemPlatform : public Platform {
 public:
  SystemPlatform(int argc, char** argv);

  std::wstring ArgumentText() override;
  /// Ends the process with status 1 (reported) when there is no directory to name.
  std::wstring ExecutableDirectory() override;
  /// Shows the box; the line on standard error says, too, why the value before it was not found.
  void ShowMessage(const std::wstring& text) override;
  /// A lookup that finds nothing keeps the reason for the "not found" that follows.
  unsigned GetPrivateProfileStringA(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& default_value, std::wstring& buffer,
                                    unsigned size, const std::wstring& file) override;
  int fCreateShellFolder(const std::wstring& group) override;
  int fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                       const std::wstring& location, const std::wstring& arguments) override;
  /// Ends with ExitStatus().
  [[noreturn]] void EndProcess() override;

  /// 0 when the group and the link were made (or nothing was asked); 2 when the link was not made
  /// because the settings lacked its title or location; 3 when the toolkit could not be loaded;
  /// else 1: the toolkit refused or failed to make the group or the link.
  int ExitStatus() const;

 private:
  int argc_;
  char** argv_;
  Toolkit toolkit_;
  NotFoundTeller not_found_;
  std::wstring not_found_detail_;  // for the next message
  bool value_missing_ = false;
  bool link_lacks_settings_ = false;
};

}  // namespace pindrel
