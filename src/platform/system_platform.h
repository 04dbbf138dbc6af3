// The real platform: the system's own services behind the program's seam.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "invocation.h"
#include "not_found.h"
#include "platform/platform.h"
#include "platform/toolkit.h"

namespace pindrel {

class SystemPlatform : public Platform {
 public:
  SystemPlatform(int argc, char** argv);

  /// The argument text, or the section that the options left to run.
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

  /// The command line's words after the program's own name.
  std::vector<std::wstring> ArgumentWords() const;
  /// What the command line asks of the run, once it is read.
  void Use(const Invocation& invocation) { invocation_ = invocation, read_ = true; }
  const Invocation& invocation() const { return invocation_; }
  using Action = Invocation::Action;
  Action action() const { return invocation_.action; }
  bool all_users() const { return invocation_.all_users; }
  bool json() const { return invocation_.json; }

  /// The settings file that the run reads, and whether it is another than the one beside the
  /// program.
  std::wstring SettingsFile();
  bool ReadsOtherSettings() const { return invocation_.settings.has_value(); }
  /// The toolkit, set up for `section` and the run's options.
  Toolkit& ToolkitFor(const std::wstring& section);
  /// The icon that `section` names with its optional key "icoon"; empty when it names none.
  std::wstring LinkIcon(const std::wstring& section);

 private:
  int argc_;
  char** argv_;
  Toolkit toolkit_;
  bool read_ = false;  // the command line, into invocation_
  Invocation invocation_;
  NotFoundTeller not_found_;
  std::wstring not_found_detail_;  // for the next message
  bool value_missing_ = false;
  bool link_lacks_settings_ = false;
};

}  // namespace pindrel
