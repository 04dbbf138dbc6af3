// Usage, help and version.
#include "options.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "text/ansi.h"
#include "text/escape.h"

#ifndef PINDREL_VERSION
#error "the build names the version"
#endif

namespace pindrel {

const char kUsage[] =
    "usage: pindrel [--system] [--no-box] [--json] [--file PATH] [--check | --remove] SECTION\n"
    "       pindrel [--system] [--file PATH] --list [--json]   (pindrel --help tells more)\n";

namespace {

std::string HelpText(const std::string& settings) {
  return "usage: pindrel [--system] [--no-box] [--json] [--file PATH] [--check | --remove] "
         "SECTION\n"
         "       pindrel [--system] [--file PATH] --list [--json]\n"
         "       pindrel --help | --version\n"
         "\n"
         "Makes the Start-menu entry that the section SECTION of the settings file describes:\n"
         "a program group (the key \"folder\", groups nested with \\) and a link in it "
         "(\"titel\",\n"
         "the link's title, and \"locatie\", the program, file or address it starts).\n"
         "Every word after pindrel is part of the section name: pindrel My App reads [My App].\n"
         "\n"
         "  --no-box     say \"not found\" on standard error only, for scripts\n"
         "  --file PATH  read the settings from PATH (-: from standard input)\n"
         "  --check      tell what the run would read, write and start; write nothing\n"
         "  --remove     remove the entry that the section made (even once the section is gone)\n"
         "  --list       list the sections, installed or not, and the entries of sections\n"
         "               that are gone\n"
         "  --json       the result as one JSON object, for tools: files written or removed\n"
         "               with their texts before and after, or the list (see pindrel(1))\n"
         "  --sections   the names of the sections, one a line, for shell completion\n"
         "  --owner NAME the entries' owner, recorded in each and listed by it: NAME in place\n"
         "               of the settings file's path\n"
         "  --all-owners with --list: the orphans of every owner, not only this one's\n"
         "  --system     every user's menu (/usr/local/share, /etc/xdg; on Windows the common\n"
         "               Start menu), not the user's own\n"
         "  --data-dir DIR, --config-dir DIR\n"
         "               every user's menu in DIR in place of /usr/local/share, /etc/xdg\n"
         "  --destdir ROOT\n"
         "               every user's menu staged under ROOT for a package build, for a target\n"
         "               of /usr/share and /etc/xdg (or --data-dir, --config-dir)\n"
         "  --           the words that follow are the section's name, whatever they look like\n"
         "\n"
         "  settings: " +
         settings +
         "\n"
         "  entries:  the user's applications menu (freedesktop menu files under\n"
         "            ~/.local/share and ~/.config); on Windows, the Start menu's Programs folder\n"
         "\n"
         "Exit status: 0 made (removed or already gone, listed); 1 the group or the link was\n"
         "refused or could not be written (with --remove: a file was left alone);\n"
         "2 the settings lack the link's title or location (no file, no such section or key), or\n"
         "an option is unknown; 3 the setup toolkit could not be loaded.\n"
         "A section whose name is the whole argument text runs, whatever it looks like (a section\n"
         "named --help, say). See pindrel(1).\n";
}

// The words from `first` on, joined with single blanks: the section they name.
std::wstring Joined(const std::vector<std::wstring>& words, std::size_t first) {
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
  static const std::map<std::wstring, std::optional<std::wstring> Invocation::*> places = {
      {L"--data-dir", &Invocation::data_dir},
      {L"--config-dir", &Invocation::config_dir},
      {L"--destdir", &Invocation::destdir},
      {L"--owner", &Invocation::owner}};
  return places;
}

// Says why the command line is refused, with the usage.
Answered Refuse(const std::string& why) { return {2, "", "pindrel: " + why + "\n" + kUsage}; }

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
  if (text == L"/?") return Answered{0, HelpText(charset::ToAnsi(file)), ""};
  std::optional<Invocation::Action> asked;
  std::size_t at = 0;
  for (; at < words.size() && !words[at].empty() && words[at][0] == L'-'; ++at) {
    const std::wstring& word = words[at];
    if (at > 0 && names_section(file, Joined(words, at))) break;
    if (word == L"--") {  // the words that follow name the section, whatever they look like
      ++at;
      break;
    }
    if (word == L"--help" || word == L"-h") return Answered{0, HelpText(charset::ToAnsi(file)), ""};
    if (word == L"--version" || word == L"-V") {
      return Answered{0, std::string("pindrel ") + PINDREL_VERSION + "\n", ""};
    }
    const auto action = Actions().find(word);
    if (action != Actions().end()) {
      if (asked && *asked != action->second) return Refuse("give one of --check, --remove, --list");
      asked = action->second;
    } else if (word == L"--system") {
      invocation.all_users = true;
    } else if (word == L"--all-owners") {
      invocation.all_owners = true;
    } else if (word == L"--json") {
      invocation.json = true;
    } else if (word == L"--no-box") {
      invocation.no_box = true;
    } else if (word == L"--file" && at + 1 < words.size()) {
      file = words[++at];
      invocation.settings = file;
    } else if (const auto place = Places().find(word);
               place != Places().end() && at + 1 < words.size()) {
      invocation.*(place->second) = words[++at];
      if (place->second != &Invocation::owner) invocation.all_users = true;
    } else {
      return Refuse(word == L"--file"    ? std::string("--file needs the path of a settings file")
                    : word == L"--owner" ? std::string("--owner needs a name")
                    : Places().contains(word)
                        ? charset::ToAnsi(word) + " needs the path of a directory"
                        : "unknown option \"" + charset::ToAnsi(charset::Escaped(word)) + "\"");
    }
  }
  using Action = Invocation::Action;
  invocation.section = Joined(words, at);
  if (invocation.all_owners && asked != Action::kList)
    return Refuse("--all-owners goes with --list");
  if (invocation.json && asked == Action::kSections) {
    return Refuse("--sections gives names, not --json");
  }
  if ((asked == Action::kList || asked == Action::kSections) && !invocation.section.empty()) {
    return Refuse(std::string(asked == Action::kList ? "--list" : "--sections") +
                  " takes no section");
  }
  if ((asked == Action::kCheck || asked == Action::kRemove) && invocation.section.empty()) {
    return Refuse(std::string(asked == Action::kCheck ? "--check" : "--remove") +
                  " needs a section");
  }
  if (asked) invocation.action = *asked;
  return invocation;
}

}  // namespace pindrel
