// The real platform, put together from the adapters over the system's services.
#include "platform/system_platform.h"

#include "platform/command_line.h"
#include "platform/executable.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/report.h"
#include "platform/terminal.h"
#include "stkit/stkit432.h"
#include "text/ansi.h"

namespace pindrel {

SystemPlatform::SystemPlatform(int argc, char** argv) : argc_(argc), argv_(argv) {
  LoadUserLocaleWhenNeeded();
  RouteLinesToTheUser();
}

std::wstring SystemPlatform::ArgumentText() {
  return section_ ? *section_ : pindrel::ArgumentText(argc_, argv_);
}

std::vector<std::wstring> SystemPlatform::ArgumentWords() const {
  return pindrel::ArgumentWords(argc_, argv_);
}

std::wstring SystemPlatform::ExecutableDirectory() {
  std::wstring directory = pindrel::ExecutableDirectory();
  // Reported already. Without it the run would read its settings and load its toolkit from
  // wherever an empty directory leads: it reads and loads nothing instead.
  if (directory.empty()) pindrel::EndProcess(1);
  return directory;
}

std::wstring SystemPlatform::SettingsFile() {
  return settings_ ? *settings_ : ExecutableDirectory() + kPathSeparator + L"pindrel.ini";
}

Toolkit& SystemPlatform::ToolkitFor(const std::wstring& section) {
  toolkit_.SetOptions(
      (all_users_ ? kStkitAllUsers : 0) | (action_ == Action::kCheck ? kStkitCheckOnly : 0),
      section);
  return toolkit_;
}

void SystemPlatform::ShowMessage(const std::wstring& text) {
  ShowMessageBox(charset::FromAnsi(kProgramName), text, not_found_detail_,
                 !no_boxes_ && action_ != Action::kCheck);
  not_found_detail_.clear();
}

unsigned SystemPlatform::GetPrivateProfileStringA(const std::wstring& section,
                                                  const std::wstring& key,
                                                  const std::wstring& default_value,
                                                  std::wstring& buffer, unsigned size,
                                                  const std::wstring& file) {
  const std::wstring& settings = settings_ ? *settings_ : file;
  const unsigned count = ReadProfileString(section, key, default_value, buffer, size, settings);
  if (count == 0) {
    value_missing_ = true;
    not_found_detail_ = not_found_.Tell(section, key, settings);
  } else if (action_ == Action::kCheck) {
    Print(key + L" = " + buffer.substr(0, buffer.find(L'\0')));
  }
  return count;
}

int SystemPlatform::fCreateShellFolder(const std::wstring& group) {
  return ToolkitFor(ArgumentText()).CreateShellFolder(group);
}

int SystemPlatform::fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                                     const std::wstring& location, const std::wstring& arguments) {
  if (value_missing_ && (title.empty() || location.empty())) link_lacks_settings_ = true;
  Toolkit& toolkit = ToolkitFor(ArgumentText());
  toolkit.SetIcon(LinkIcon(ArgumentText()));
  return toolkit.CreateShellLink(folder, title, location, arguments);
}

std::wstring SystemPlatform::LinkIcon(const std::wstring& section) {
  // Optional: a section without it is read as before, with no "not found" for it.
  constexpr unsigned kSize = 255;
  std::wstring icon(kSize, L'\0');
  if (ReadProfileString(section, L"icoon", L"", icon, kSize, SettingsFile()) == 0) return L"";
  icon.resize(icon.find(L'\0'));
  if (action_ == Action::kCheck) Print(L"icoon = " + icon);
  return icon;
}

int SystemPlatform::ExitStatus() const {
  if (!toolkit_.failed()) return 0;
  if (link_lacks_settings_) return 2;
  if (toolkit_.unusable()) return 3;
  return 1;
}

void SystemPlatform::EndProcess() { pindrel::EndProcess(ExitStatus()); }

}  // namespace pindrel
