// The command line as the program reads it: which words are options, which name the section, and
// what is refused; with the sections a settings file has given by the test.
#include "options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace pindrel {
namespace {

using Action = Invocation::Action;

// A command line that runs: what it asks of the run.
struct RunRow {
  std::vector<std::wstring> words;
  Action action;
  std::wstring section;
  std::wstring settings = L"";  // empty: the file beside the program
  bool no_box = false, all_users = false, json = false;
};

// A command line answered without a run: its status, and how what it prints starts.
struct AnswerRow {
  std::vector<std::wstring> words;
  int status;
  std::string says;
};

// The sections of the two settings files of the table: beside the program, and "other.ini".
bool NamesSection(const std::wstring& file, const std::wstring& name) {
  static const std::set<std::wstring> beside = {L"--help", L"--no-box x", L"My App"};
  static const std::set<std::wstring> other = {L"--list", L"Other"};
  return (file == L"beside.ini" ? beside : other).count(name) > 0;
}

std::wstring Joined(const std::vector<std::wstring>& words) {
  std::wstring text;
  for (const std::wstring& word : words) text += (text.empty() ? L"" : L" ") + word;
  return text;
}

std::variant<Invocation, Answered> Read(const std::vector<std::wstring>& words,
                                        bool* asked_for_settings) {
  return ReadCommandLine(
      Joined(words), words,
      [=] {
        *asked_for_settings = true;
        return std::wstring(L"beside.ini");
      },
      NamesSection);
}

TEST(CommandLine, RunsWhatTheWordsName) {
  const RunRow rows[] = {
      {{}, Action::kMake, L""},
      {{L"My", L"App"}, Action::kMake, L"My App"},
      {{L"--help"}, Action::kMake, L"--help"},  // a section of that very name runs
      {{L"/x"}, Action::kMake, L"/x"},
      {{L"--no-box", L"x"}, Action::kMake, L"--no-box x"},
      {{L"--no-box", L"My", L"App"}, Action::kMake, L"My App", L"", true},
      {{L"--check", L"--", L"--help"}, Action::kCheck, L"--help"},
      {{L"--system", L"--remove", L"My App"}, Action::kRemove, L"My App", L"", false, true},
      {{L"--file", L"other.ini", L"--list"}, Action::kMake, L"--list", L"other.ini"},
      {{L"--file", L"other.ini", L"--list", L"--json"},
       Action::kList,
       L"",
       L"other.ini",
       false,
       false,
       true},
      {{L"--sections"}, Action::kSections, L""},
      {{L"--json", L"--check", L"x"}, Action::kCheck, L"x", L"", false, false, true},
      {{L"--json", L"x"}, Action::kMake, L"x", L"", false, false, true},
      {{L"--file", L"other.ini", L"Other"}, Action::kMake, L"Other", L"other.ini"},
  };
  for (const RunRow& row : rows) {
    const std::wstring text = Joined(row.words);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    bool asked_for_settings = false;
    const auto read = Read(row.words, &asked_for_settings);
    ASSERT_TRUE(std::holds_alternative<Invocation>(read));
    const Invocation& invocation = std::get<Invocation>(read);
    EXPECT_EQ(invocation.action, row.action);
    EXPECT_EQ(invocation.section, row.section);
    EXPECT_EQ(invocation.settings.value_or(L""), row.settings);
    EXPECT_EQ(invocation.no_box, row.no_box);
    EXPECT_EQ(invocation.all_users, row.all_users);
    EXPECT_EQ(invocation.json, row.json);
    // A plain run looks for no settings file at all.
    EXPECT_EQ(asked_for_settings, !text.empty() && text[0] == L'-');
  }
}

TEST(CommandLine, AnswersOrRefusesTheRest) {
  const AnswerRow rows[] = {
      {{L"-h"}, 0, "usage: pindrel"},
      {{L"/?"}, 0, "usage: pindrel"},
      {{L"--version"}, 0, "pindrel 0"},
      {{L"--frob"}, 2, "pindrel: unknown option \"--frob\"\nusage: "},
      {{L"--x\x1b]0;t\a"}, 2, "pindrel: unknown option \"--x\\x1b]0;t\\x07\"\n"},
      {{L"--file"}, 2, "pindrel: --file needs the path"},
      {{L"--check", L"--list"}, 2, "pindrel: give one of"},
      {{L"--json", L"--sections"}, 2, "pindrel: --sections gives names, not --json"},
      {{L"--list", L"x"}, 2, "pindrel: --list takes no section"},
      {{L"--remove"}, 2, "pindrel: --remove needs a section"},
      // An empty value, as a script's unset variable gives it, names no place.
      {{L"--system", L"--destdir", L"", L"S"}, 2, "pindrel: --destdir needs the path"},
      {{L"--data-dir", L"", L"S"}, 2, "pindrel: --data-dir needs the path"},
      {{L"--config-dir", L"", L"S"}, 2, "pindrel: --config-dir needs the path"},
      {{L"--owner", L"", L"S"}, 2, "pindrel: --owner needs a name"},
      {{L"--file", L"", L"S"}, 2, "pindrel: --file needs the path"},
      {{L"--log", L"", L"S"}, 2, "pindrel: --log needs the path of a file"},
  };
  for (const AnswerRow& row : rows) {
    const std::wstring text = Joined(row.words);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    bool asked_for_settings = false;
    const auto read = Read(row.words, &asked_for_settings);
    ASSERT_TRUE(std::holds_alternative<Answered>(read));
    const Answered& answered = std::get<Answered>(read);
    EXPECT_EQ(answered.status, row.status);
    const std::string said = text::EncodeUtf8(answered.status == 0 ? answered.out : answered.err);
    EXPECT_EQ(said.rfind(row.says, 0), 0u) << said;
  }
}

}  // namespace
}  // namespace pindrel
