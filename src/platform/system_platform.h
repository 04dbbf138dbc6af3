// The real platform: the system's own services behind the program's seam.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/toolkit.h"

namespace pindrel {

class SystemPlatform : public Platform {
 public:
  SystemPlatform(int argc, char** argv);

  std::wstring ArgumentText() override;
  /// Ends the process with status 1 (reported) when there is no directory to name.
  std::wstring ExecutableDirectory() override;
  void ShowMessage(const std::wstring& text) override;
  unsigned GetPrivateProfileStringA(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& default_value, std::wstring& buffer,
                                    unsigned size, const std::wstring& file) override;
  int fCreateShellFolder(const std::wstring& group) override;
  int fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                       const std::wstring& location, const std::wstring& arguments) override;
  /// Ends with status 0, or 1 when the toolkit failed to make the group or the link.
  [[noreturn]] void EndProcess() override;

  int ExitStatus() const { return toolkit_.failed() ? 1 : 0; }

 private:
  int argc_;
  char** argv_;
  Toolkit toolkit_;
};

}  // namespace pindrel
