// The real platform, put together from the adapters over the system's services.
#include "platform/system_platform.h"

#include "platform/command_line.h"
#include "platform/executable.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/terminal.h"
#include "report.h"
#include "settings.h"
#include "stkit/stkit432.h"
#include "text/ansi.h"
#include "text/escape.h"

namespace pindrel {

// Carries out the program's calls on the system as the command line directs. Until Use() stores an
// invocation, ArgumentText gives the raw argument text, afterwards the chosen section; the
// settings file and toolkit options follow the invocation too. A failed lookup leaves two traces:
// a detail for the next ShowMessage, and value_missing_, which fCreateShellLink weighs when it
// gets an empty title or location. ExitStatus turns that and the toolkit's state into the number
// the process ends with.
SystemPlatform::SystemPlatform(int argc, char** argv) : argc_(argc), argv_(argv) {
  LoadUserLocaleWhenNeeded();
  RouteLinesToTheUser();
}

std::wstring SystemPlatform::ArgumentText() {
  return read_ ? invocation_.section : pindrel::ArgumentText(argc_, argv_);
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
  // The program's directory is asked for only when no other file was named, so only then can a
  // missing directory end the run here.
  return invocation_.settings ? *invocation_.settings
                              : ExecutableDirectory() + kPathSeparator + kSettingsFileName;
}

Toolkit& SystemPlatform::ToolkitFor(const std::wstring& section) {
  // Set on every call, as one toolkit_ serves all sections.
  toolkit_.SetOptions((invocation_.all_users ? kStkitAllUsers : 0) |
                          (action() == Action::kCheck ? kStkitCheckOnly : 0),
                      section);
  return toolkit_;
}

void SystemPlatform::ShowMessage(const std::wstring& text) {
  ShowMessageBox(charset::FromAnsi(kProgramName), text, not_found_detail_,
                 !invocation_.no_box && action() != Action::kCheck);
  // The detail belongs to one message; kept, it would be told again with the next.
  not_found_detail_.clear();
}

unsigned SystemPlatform::GetPrivateProfileStringA(const std::wstring& section,
                                                  const std::wstring& key,
                                                  const std::wstring& default_value,
                                                  std::wstring& buffer, unsigned size,
                                                  const std::wstring& file) {
  // The file named on the command line wins over the caller's, and the diagnosis below looks into
  // the same one.
  const std::wstring& settings = invocation_.settings ? *invocation_.settings : file;
  const unsigned count = ReadProfileString(section, key, default_value, buffer, size, settings);
  if (count == 0) {
    value_missing_ = true;
    not_found_detail_ = not_found_.Tell(section, key, settings);
  } else if (action() == Action::kCheck) {
    Print(key + L" = " + charset::Escaped(buffer.substr(0, buffer.find(L'\0')), false));
  }
  return count;
}

int SystemPlatform::fCreateShellFolder(const std::wstring& group) {
  return ToolkitFor(ArgumentText()).CreateShellFolder(group);
}

int SystemPlatform::fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                                     const std::wstring& location, const std::wstring& arguments) {
  // Both conditions are needed: a missed lookup of another key, with title and location filled,
  // leaves the flag alone.
  if (value_missing_ && (title.empty() || location.empty())) link_lacks_settings_ = true;
  Toolkit& toolkit = ToolkitFor(ArgumentText());
  toolkit.SetIcon(LinkIcon(ArgumentText()));
  return toolkit.CreateShellLink(folder, title, location, arguments);
}

std::wstring SystemPlatform::LinkIcon(const std::wstring& section) {
  // Optional: a section without it is read as before, with no "not found" for it.
  std::wstring icon(kValueBufferSize, L'\0');
  // Calls the reader directly, since the member function would set value_missing_ for a key that
  // may be absent.
  if (ReadProfileString(section, kIconKey, L"", icon, kValueBufferSize, SettingsFile()) == 0) {
    return L"";
  }
  icon.resize(icon.find(L'\0'));
  if (action() == Action::kCheck)
    Print(std::wstring(kIconKey) + L" = " + charset::Escaped(icon, false));
  return icon;
}

int SystemPlatform::ExitStatus() const {
  // The order decides: nothing failed gives 0 whatever the flags say, and a link lacking its
  // settings gives 2 even when the toolkit is unusable as well.
  if (!toolkit_.failed()) return 0;
  if (link_lacks_settings_) return 2;
  if (toolkit_.unusable()) return 3;
  return 1;
}

void SystemPlatform::EndProcess() { pindrel::EndProcess(ExitStatus()); }

}  // namespace pindrel
