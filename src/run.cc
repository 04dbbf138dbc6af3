// One run's platform: the adapters, with the run's policies.
#include "run.h"

#include <cstdio>

#include "diagnosis.h"
#include "ini/profile_string.h"
#include "ini/settings_file.h"
#include "location.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/report.h"
#include "platform/settings_values.h"
#include "settings.h"
#include "stkit/stkit432.h"
#include "text/ansi.h"
#include "text/ascii.h"
#include "text/escape.h"
#include "text/utf8.h"

namespace pindrel {

// Carries out one run's platform calls on the settings reader and the toolkit, under the command
// line's options. A lookup that finds nothing sets value_missing_, which fCreateShellLink reads
// later, and a detail that the next ShowMessage uses up. Texts to be made into a folder or link
// pass ToolkitCanTake before ToolkitFor prepares the toolkit. ExitStatus weighs the flags left
// behind, so its answer is final only after the last call; EndProcess prints the result and ends
// with that status.
std::wstring Run::SettingsFile() {
  return invocation_.settings ? *invocation_.settings
                              : ExecutableDirectory() + kPathSeparator + kSettingsFileName;
}

ini::Encoding Run::SettingsEncoding() {
  if (!settings_encoding_) {
    settings_encoding_ = pindrel::SettingsEncoding(SettingsFile(), kept_settings_);
  }
  return *settings_encoding_;
}

std::wstring Run::LinkLocation(const std::wstring& location) {
  return LocationFrom(SettingsFolder(), location, PathExists, HomeFolder());
}

std::wstring Run::SettingsFolder() {
  return ReadsStandardInput() ? FolderOf(AbsolutePath(L"x"))
                              : FolderOf(AbsolutePath(SettingsFile()));
}

std::wstring Run::LinkFolder(const std::wstring& folder) {
  if (auto from_home = FromHome(folder, HomeFolder())) return *from_home;
  if (folder.empty() || IsAbsolutePath(folder)) return folder;
  const std::wstring settings = SettingsFolder();
  const bool rooted =
      !settings.empty() && (settings.back() == kPathSeparator || settings.back() == L'/');
  return settings + (rooted ? L"" : std::wstring(1, kPathSeparator)) + folder;
}

Toolkit::LinkValues Run::ToolkitValues(Toolkit::LinkValues given, bool* refused) {
  given.working_folder = LinkFolder(given.working_folder);
  const std::string lowered = text::AsciiLowered(text::EncodeUtf8(given.terminal));
  const bool yes = lowered == "1" || lowered == "ja" || lowered == "true";
  const bool no = lowered == "0" || lowered == "nee" || lowered == "false";
  if (!lowered.empty() && !yes && !no && refused) *refused = true;
  given.terminal = yes ? L"1" : no ? L"0" : L"";
  return given;
}

Toolkit& Run::ToolkitFor(const std::wstring& section) {
  Toolkit::CallOptions options;
  options.flags = (invocation_.all_users ? kStkitAllUsers : 0) |
                  (invocation_.action == Invocation::Action::kCheck || invocation_.check_removal
                       ? kStkitCheckOnly
                       : 0);
  options.section = section;
  options.owner = Owner();
  if (invocation_.all_users) {
    options.data_dir = invocation_.data_dir.value_or(L"");
    options.config_dir = invocation_.config_dir.value_or(L"");
    options.root = invocation_.destdir.value_or(L"");
  }
  if (invocation_.json) options.journal = &Result::Take, options.journal_context = &result_;
  toolkit_.SetCallOptions(options);
  return toolkit_;
}

void Run::ShowMessage(const std::wstring& text) {
  // A tool that reads the result waits for no box.
  ShowMessageBox(
      text::FromAnsi(kProgramName), text, not_found_detail_,
      !invocation_.no_box && !invocation_.json && invocation_.action != Invocation::Action::kCheck);
  not_found_detail_.clear();
}

unsigned Run::GetPrivateProfileStringA(const std::wstring& section, const std::wstring& key,
                                       const std::wstring& default_value, std::wstring& buffer,
                                       unsigned size, const std::wstring& file) {
  const std::wstring& settings = invocation_.settings ? *invocation_.settings : file;
  const unsigned count = ReadProfileString(profile_, section, key, default_value, buffer, size,
                                           settings, SettingsEncoding());
  if (count == 0) {
    value_missing_ = true;
    not_found_detail_ = not_found_.Tell(section, key, settings, SettingsEncoding());
  }
  TellValue(key, count == 0 ? std::nullopt : std::optional(buffer.substr(0, buffer.find(L'\0'))));
  return count;
}

std::wstring Run::Owner() {
  if (invocation_.owner) return *invocation_.owner;
  // A package build records the same owner in every build folder: the settings file's path from
  // the folder it runs in (debian/menu.ini), when it lies below it.
  if (invocation_.destdir && !ReadsStandardInput()) {
    const std::wstring here = AbsolutePath(L""), settings = AbsolutePath(SettingsFile());
    if (settings.size() > here.size() && settings.starts_with(here)) {
      return settings.substr(here.size());
    }
  }
  return SettingsOwner();
}

std::wstring Run::SettingsOwner() {
  return ReadsStandardInput() ? SettingsFile() : AbsolutePath(SettingsFile());
}

std::wstring Run::DefaultOwner() {
  return AbsolutePath(ExecutableDirectory() + kPathSeparator + kSettingsFileName);
}

std::wstring Run::RecordedSection() {
  // As its header writes it: a run of "EDITOR" for [Editor] records Editor, which listing,
  // checking and removing then find as they find every other.
  if (!recorded_section_) {
    const auto written = profile_.reader().SectionAsWritten(
        SettingsBytes(ArgumentText(), SettingsEncoding()), ini::SettingsPath(SettingsFile()));
    recorded_section_ = written ? SettingsText(*written, SettingsEncoding()) : ArgumentText();
  }
  return *recorded_section_;
}

int Run::fCreateShellFolder(const std::wstring& group) {
  return ToolkitFor(RecordedSection()).CreateShellFolder(group);
}

int Run::fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                          const std::wstring& location, const std::wstring& arguments) {
  if (value_missing_ && (title.empty() || location.empty())) link_lacks_settings_ = true;
  const auto values = LinkValues(ArgumentText());
  if (!values) {
    refused_ = true;
    return 0;
  }
  Toolkit& toolkit = ToolkitFor(RecordedSection());
  toolkit.SetValues(*values);
  return toolkit.CreateShellLink(folder, title, LinkLocation(location), arguments);
}

std::optional<Toolkit::LinkValues> Run::LinkValues(const std::wstring& section) {
  Toolkit::LinkValues values;
  // Optional: a section without them is read as before, with no "not found" for them. The icon
  // is told as before when it is missing; the others only when they are there.
  for (const auto& [key, field] :
       {std::pair(kIconKey, &values.icon), std::pair(kDescriptionKey, &values.description),
        std::pair(kKeywordsKey, &values.keywords), std::pair(kArgumentsKey, &values.arguments),
        std::pair(kWorkingFolderKey, &values.working_folder),
        std::pair(kTerminalKey, &values.terminal)}) {
    std::wstring buffer(kValueBufferSize, L'\0');
    if (ReadProfileString(profile_, section, key, L"", buffer, kValueBufferSize, SettingsFile(),
                          SettingsEncoding()) == 0) {
      if (key == kIconKey) TellValue(key, std::nullopt);
      if (invocation_.action == Invocation::Action::kCheck) HintAtKey(section, key);
      continue;
    }
    *field = buffer.substr(0, buffer.find(L'\0'));
    TellValue(key, *field);
  }
  bool refused = false;
  const Toolkit::LinkValues taken = ToolkitValues(values, &refused);
  if (refused) {
    Report(L"refused: \"terminal\" is " + text::Quoted(values.terminal) + L" in [" +
           text::Escaped(section) + L"]: give 1 (or ja) or 0 (or nee); no link made");
    return std::nullopt;
  }
  return taken;
}

void Run::HintAtKey(const std::wstring& section, const wchar_t* key) {
  const std::wstring& file = SettingsFile();
  const LookupFailure& failure = not_found_.Diagnose(section, key, file, SettingsEncoding());
  if (failure.cause != LookupFailure::Cause::kNoKey || failure.instead.empty()) return;
  Report(L"note: [" + text::Escaped(section) + L"] has \"" +
         text::Escaped(SettingsText(failure.instead, SettingsEncoding())) +
         L"\", which pindrel does not read; "
         L"did you mean \"" +
         key + L"\"?");
}

void Run::TellValue(const std::wstring& key, const std::optional<std::wstring>& value) {
  if (invocation_.json) {
    result_.Read(key, value);
  } else if (value && invocation_.action == Invocation::Action::kCheck) {
    Print(key + L" = " + text::Escaped(*value, false));
  }
}

// The order decides when several flags are set. A refused text gives 1 even if the toolkit made
// everything else. Without a toolkit failure the status is 0, whatever the settings lacked. After
// one, a missing title or location gives 2 even when the library could not be loaded, which alone
// gives 3.
int Run::ExitStatus() const {
  if (refused_) return 1;
  if (!toolkit_.failed()) return 0;
  if (link_lacks_settings_) return 2;
  if (toolkit_.unusable()) return 3;
  return 1;
}

void Run::PrintResult(int status) {
  if (!invocation_.json) return;
  const char* action = invocation_.action == Invocation::Action::kCheck ? "check"
                       : invocation_.action == Invocation::Action::kRemove
                           ? (invocation_.check_removal ? "check-remove" : "remove")
                           : "make";
  PrintJson(result_.Document({{"action", action},
                              {"section", text::EncodeUtf8(RecordedSection())},
                              {"settings", text::EncodeUtf8(SettingsFile())},
                              {"menu", invocation_.all_users ? "system" : "user"}},
                             status));
}

void Run::EndProcess() {
  PrintResult(ExitStatus());
  // The qualified name reaches the platform's function; a plain EndProcess would call this method
  // again without end.
  pindrel::EndProcess(ExitStatus());
}

}  // namespace pindrel
