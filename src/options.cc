// Usage, help and version.
#include "options.h"

#include <map>
#include <string>
#include <vector>

#include "help.h"
#include "text/ansi.h"
#include "text/escape.h"

#ifndef PINDREL_VERSION
#error "the build names the version"
#endif

namespace pindrel {

namespace {

// The words from `first` on, joined with single blanks: the section they name.
std::wstring Joined(const std::vector<std::wstring>& words, std::size_t first) {
  // Starting at or past the end gives an empty text, which the caller takes as no section named.
  // For --check Read Me, starting at 1 gives "Read Me".
  std::wstring text;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (i > first) text.push_back(L' ');
    text += words[i];
  }
  return text;
}

// The options that choose what the run does.
const std::map<std::wstring, Invocation::Action>& Actions() {
  static const std::map<std::wstring, Invocation::Action> actions = {
      {L"--check", Invocation::Action::kCheck},
      {L"--remove", Invocation::Action::kRemove},
      {L"--list", Invocation::Action::kList},
      {L"--sections", Invocation::Action::kSections}};
  return actions;
}

// The options that take a value: where every user's menu goes, and the entries' owner.
const std::map<std::wstring, std::optional<std::wstring> Invocation::*>& Places() {
  // Member pointers let one branch of the parser store the value of whichever option was found.
  static const std::map<std::wstring, std::optional<std::wstring> Invocation::*> places = {
      {L"--data-dir", &Invocation::data_dir},
      {L"--config-dir", &Invocation::config_dir},
      {L"--destdir", &Invocation::destdir},
      {L"--owner", &Invocation::owner}};
  return places;
}

// Says why the command line is refused, with the usage.
Answered Refuse(const std::wstring& why) { return {2, L"", L"pindrel: " + why + L"\n" + kUsage}; }

}  // namespace

std::variant<Invocation, Answered> ReadCommandLine(
    const std::wstring& text, const std::vector<std::wstring>& words,
    const std::function<std::wstring()>& settings,
    const std::function<bool(const std::wstring& file, const std::wstring& name)>& names_section) {
  Invocation invocation;
  invocation.section = text;
  // A plain run reads nothing more; "/?" asks for help on Windows, as --help does.
  if (text.empty() || (text[0] != L'-' && text != L"/?")) return invocation;
  std::wstring file = settings();
  if (names_section(file, text)) return invocation;
  if (text == L"/?") return Answered{0, HelpText(file), L""};
  std::optional<Invocation::Action> asked;
  std::size_t at = 0;
  for (; at < words.size() && !words[at].empty() && words[at][0] == L'-'; ++at) {
    const std::wstring& word = words[at];
    if (at > 0 && names_section(file, Joined(words, at))) break;
    if (word == L"--") {  // the words that follow name the section, whatever they look like
      ++at;
      break;
    }
    if (word == L"--help" || word == L"-h") return Answered{0, HelpText(file), L""};
    if (word == L"--version" || word == L"-V") {
      return Answered{0, L"pindrel " + text::FromAnsi(PINDREL_VERSION) + L"\n", L""};
    }
    const auto action = Actions().find(word);
    if (action != Actions().end()) {
      using Action = Invocation::Action;
      // --check with --remove tells what the removal would remove.
      const auto both = [](Action a, Action b) {
        return (a == Action::kCheck && b == Action::kRemove) ||
               (a == Action::kRemove && b == Action::kCheck);
      };
      if (asked && both(*asked, action->second)) {
        invocation.check_removal = true;
        asked = Action::kRemove;
        continue;
      }
      if (asked && *asked != action->second)
        return Refuse(L"give one of --check, --remove, --list");
      asked = action->second;
    } else if (word == L"--system") {
      invocation.all_users = true;
    } else if (word == L"--all-owners") {
      invocation.all_owners = true;
    } else if (word == L"--json") {
      invocation.json = true;
    } else if (word == L"--no-box") {
      invocation.no_box = true;
    } else if (word == L"--log" && at + 1 < words.size() && !words[at + 1].empty()) {
      invocation.log = words[++at];
    } else if (word == L"--file" && at + 1 < words.size() && !words[at + 1].empty()) {
      file = words[++at];
      invocation.settings = file;
    } else if (const auto place = Places().find(word);
               place != Places().end() && at + 1 < words.size() && !words[at + 1].empty()) {
      // An empty value (a script's unset variable) names nothing: never the place it would
      // stand for without the option.
      invocation.*(place->second) = words[++at];
      if (place->second != &Invocation::owner) invocation.all_users = true;
    } else {
      return Refuse(word == L"--file"         ? L"--file needs the path of a settings file"
                    : word == L"--log"        ? L"--log needs the path of a file"
                    : word == L"--owner"      ? L"--owner needs a name"
                    : Places().contains(word) ? word + L" needs the path of a directory"
                                              : L"unknown option \"" + text::Escaped(word) + L"\"");
    }
  }
  using Action = Invocation::Action;
  invocation.section = Joined(words, at);
  if (invocation.all_owners && asked != Action::kList)
    return Refuse(L"--all-owners goes with --list");
  if (invocation.json && asked == Action::kSections) {
    return Refuse(L"--sections gives names, not --json");
  }
  if ((asked == Action::kList || asked == Action::kSections) && !invocation.section.empty()) {
    return Refuse(std::wstring(asked == Action::kList ? L"--list" : L"--sections") +
                  L" takes no section");
  }
  if ((asked == Action::kCheck || asked == Action::kRemove) && invocation.section.empty()) {
    return Refuse(std::wstring(asked == Action::kCheck ? L"--check" : L"--remove") +
                  L" needs a section");
  }
  if (asked) invocation.action = *asked;
  return invocation;
}

}  // namespace pindrel
