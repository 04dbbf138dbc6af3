// Starts the program: the command line read, then the real platform, the main window, and its
// load handler; or what an option asks in place of a run.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "diagnosis.h"
#include "form1.h"
#include "help.h"
#include "ini/settings_file.h"
#include "manage.h"
#include "options.h"
#include "platform/command_line.h"
#include "platform/executable.h"
#include "platform/locale.h"
#include "platform/process.h"
#include "platform/profile_service.h"
#include "platform/report.h"
#include "platform/settings_values.h"
#include "platform/terminal.h"
#include "run.h"
#include "settings.h"
#include "text/ansi.h"
#include "text/escape.h"

namespace pindrel {
namespace {

// Writes `text` to `stream`; 0, or 1 when it could not be written.
int Write(const std::wstring& text, std::FILE* stream) {
  return text.empty() || WriteText(stream, text) ? 0 : 1;
}

}  // namespace
}  // namespace pindrel

int main(int argc, char** argv) {
  using namespace pindrel;
  LoadUserLocaleWhenNeeded();
  RouteLinesToTheUser();
  std::wstring text = ArgumentText(argc, argv);
  // At a terminal the usage says what a run takes. Started with no argument otherwise (from
  // Explorer, a shortcut, a scheduled task) the run ends at once, with no word and no box.
  if (text.empty() && StandardErrorIsTerminal()) WriteText(stderr, kUsage);
  // Without an argument text the run touches nothing. A program that cannot name its own
  // directory (reported) reads no settings and loads no toolkit from wherever an empty one leads.
  std::wstring directory;
  if (!text.empty() && (directory = ExecutableDirectory()).empty()) EndProcess(1);
  // Every reader of the settings, here and in the run, reads them through one opening.
  ini::KeptFile kept_settings;
  const auto names_section = [&](const std::wstring& file, const std::wstring& name) {
    return HasSection(SettingsBytes(name, SettingsEncoding(file, &kept_settings)),
                      ini::SettingsPath(file), &kept_settings);
  };
  // On Windows the command line is one text, which a section may name as it stands (two blanks,
  // a tab, quotes in it); only when the settings beside the program hold no such section are its
  // words the section, joined by one blank as on other systems.
  if (const std::wstring whole = WholeArgumentText(argc, argv);
      !text.empty() && !whole.empty() && whole != text && whole[0] != L'-') {
    if (names_section(directory + kPathSeparator + kSettingsFileName, whole)) text = whole;
  }
  const auto read = ReadCommandLine(
      text, ArgumentWords(argc, argv),
      [&] { return directory + kPathSeparator + kSettingsFileName; }, names_section);
  if (const auto* answered = std::get_if<Answered>(&read)) {
    const int written = Write(answered->out, stdout);
    Write(answered->err, stderr);
    EndProcess(answered->status != 0 ? answered->status : written);
  }
  Run run(std::get<Invocation>(read), directory, &kept_settings);
  if (run.invocation().log && !SendLinesToLog(*run.invocation().log)) EndProcess(2);
  if (run.invocation().no_box || run.invocation().json) ShowNoKeptLines();
  // A run or a removal that did what it was asked says so in no box; --list, --check and the
  // help are read.
  using Action = Invocation::Action;
  if (run.invocation().action == Action::kMake || run.invocation().action == Action::kRemove) {
    ShowKeptLinesOnlyOnTrouble();
  }
  // The run's lookups all see the settings as they were first read.
  std::vector<std::string> keys;
  for (const wchar_t* key : kSectionKeys) keys.push_back(text::ToAnsi(key));
  run.profile().KeepOneVersion(keys, ValueBytesFor(kValueBufferSize));
  switch (run.invocation().action) {
    // Ended as the load handler ends a run: with the toolkit still loaded.
    case Action::kList:
      EndProcess(ListEntries(run));
    case Action::kSections:
      EndProcess(NameSections(run));
    case Action::kRemove:
      EndProcess(RemoveEntry(run, run.ArgumentText()));
    case Action::kCheck:
      if (run.invocation().json) break;
      Print(L"settings: " + text::Escaped(run.SettingsFile(), false) + L" [" +
            text::Escaped(run.ArgumentText(), false) + L"]");
      break;
    case Action::kMake:
      break;
  }
  Form1 form(run);
  form.Form_Load();
  return run.ExitStatus();  // not reached: the load handler ends the process
}
