// One run's platform: the system's services, through the adapters, with what the command line
// asks of the run and the policies of its messages and its exit status.
#pragma once

#include <optional>
#include <string>

#include "ini/encoding.h"
#include "ini/settings_file.h"
#include "invocation.h"
#include "not_found.h"
#include "platform/platform.h"
#include "platform/profile_service.h"
#include "platform/toolkit.h"
#include "result.h"
#include "text/ansi.h"

namespace pindrel {

class Run : public Platform {
 public:
  /// `directory`: the program's own directory, where its settings and its toolkit lie;
  /// `kept_settings`: the settings file kept open between the run's readers, which outlives it.
  Run(const Invocation& invocation, const std::wstring& directory, ini::KeptFile* kept_settings)
      : invocation_(invocation),
        directory_(directory),
        kept_settings_(kept_settings),
        profile_(kept_settings),
        not_found_(kept_settings) {}

  /// The section the command line names.
  std::wstring ArgumentText() override { return invocation_.section; }
  std::wstring ExecutableDirectory() override { return directory_; }
  /// Shows the box (on standard error only with --no-box or --check); the line on standard error
  /// says, too, why the value before it was not found.
  void ShowMessage(const std::wstring& text) override;
  /// Reads the settings file of the run (in place of `file` when the command line names another).
  /// A lookup that finds nothing keeps the reason for the "not found" that follows; with --check,
  /// one that finds a value tells it on standard output.
  unsigned GetPrivateProfileStringA(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& default_value, std::wstring& buffer,
                                    unsigned size, const std::wstring& file) override;
  int fCreateShellFolder(const std::wstring& group) override;
  /// Makes the link with the icon that the section names with "icoon", if any.
  int fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                       const std::wstring& location, const std::wstring& arguments) override;
  /// Ends with ExitStatus(), after the result's JSON object when the command line asks for it.
  [[noreturn]] void EndProcess() override;
  /// With --json, the result's object for `status` on standard output.
  void PrintResult(int status);

  /// 0 when the group and the link were made (or nothing was asked); 2 when the link was not made
  /// because the settings lacked its title or location; 3 when the toolkit could not be loaded;
  /// else 1: the toolkit refused or failed to make the group or the link.
  int ExitStatus() const;

  const Invocation& invocation() const { return invocation_; }
  /// The settings file that the run reads, and whether it is another than the one beside the
  /// program.
  std::wstring SettingsFile();
  /// How the readers hand on the run's settings (pindrel::SettingsEncoding), judged once a run.
  ini::Encoding SettingsEncoding();
  bool ReadsOtherSettings() const { return invocation_.settings.has_value(); }
  bool ReadsStandardInput() const {
    return invocation_.settings == text::FromAnsi(ini::kStandardInputName);
  }
  /// Whose the entries are: the --owner name, else the settings file's absolute path ("-" for
  /// standard input).
  std::wstring Owner();
  /// The owner of a run without --owner: the settings file's absolute path ("-" for standard
  /// input); and of one with neither --file nor --owner, the settings file beside the program's.
  std::wstring SettingsOwner();
  std::wstring DefaultOwner();
  /// The section the links record: the command line's, as its header in the settings writes it.
  std::wstring RecordedSection();
  /// A link's `location` as the settings mean it: relative to their own folder (LocationFrom),
  /// for settings read from standard input to the current directory.
  std::wstring LinkLocation(const std::wstring& location);
  /// What a section's optional keys say (as they write it) as the toolkit takes it, for a run
  /// and a listing alike: the working folder from the home folder ("~/") or the settings' own,
  /// the terminal as "1", "0" or none. A terminal value that says neither ("1", "ja", "true";
  /// "0", "nee", "false", in any case) is none, and sets `*refused`.
  Toolkit::LinkValues ToolkitValues(Toolkit::LinkValues given, bool* refused = nullptr);
  /// The folder a relative location or working folder is taken from: the settings file's, for
  /// settings read from standard input the current directory.
  std::wstring SettingsFolder();
  /// The toolkit, set up for `section` and the run's options (with --json, its journal kept for
  /// the result).
  Toolkit& ToolkitFor(const std::wstring& section);
  /// The run's profile-string service: what it keeps of the settings dies with the run.
  ProfileService& profile() { return profile_; }
  /// The settings file kept open between the run's readers.
  ini::KeptFile* kept_settings() { return kept_settings_; }

 private:
  /// What `section` says of its link with its optional keys ("icoon", ...), each empty when it
  /// says nothing; nothing (reported) when a value is refused.
  std::optional<Toolkit::LinkValues> LinkValues(const std::wstring& section);
  /// A link's working folder as the settings mean it: "~/" from the home folder, a relative one
  /// from their own folder.
  std::wstring LinkFolder(const std::wstring& folder);
  /// With --check, for an optional `key` that `section` lacks: a line that names a key of the
  /// section meant for it ("description" for "omschrijving"), when it has one.
  void HintAtKey(const std::wstring& section, const wchar_t* key);
  /// A value read for the section (nothing: not found): kept for the result, or with --check
  /// told on standard output.
  void TellValue(const std::wstring& key, const std::optional<std::wstring>& value);

  Invocation invocation_;
  std::wstring directory_;
  ini::KeptFile* kept_settings_;
  Toolkit toolkit_;
  ProfileService profile_;
  std::optional<std::wstring> recorded_section_;
  std::optional<ini::Encoding> settings_encoding_;
  Result result_;
  NotFoundTeller not_found_;
  std::wstring not_found_detail_;  // for the next message
  bool value_missing_ = false;
  bool link_lacks_settings_ = false;
  bool refused_ = false;  // a text the toolkit could not take
};

}  // namespace pindrel
