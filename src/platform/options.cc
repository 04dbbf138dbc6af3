// Usage, help and version.
#include "platform/options.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/profile_diagnosis.h"
#include "platform/terminal.h"
#include "text/ansi.h"

#ifndef PINDREL_VERSION
#error "the build names the version"
#endif

namespace pindrel {
namespace {

// Turns the command line into either an exit status, when the run ends here, or an empty result,
// when the caller should go on. Option words are read left to right: some change the platform at
// once, while the action, the JSON flag and the section are handed over only after the loop, once
// their combination has been checked. The settings path is tracked along the way, because the
// lookups that tell a section name from an option depend on it.
constexpr char kUsage[] =
    "usage: pindrel [--system] [--no-box] [--file PATH] [--check | --remove] SECTION\n"
    "       pindrel [--system] [--file PATH] --list [--json]   (pindrel --help tells more)\n";

// The settings path is spliced in as it stands when the option is met: "--file x --help" shows x,
// while "--help --file x" answers before the path is read.
std::string HelpText(const std::string& settings) {
  return "usage: pindrel [--system] [--no-box] [--file PATH] [--check | --remove] SECTION\n"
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
         "  --file PATH  read the settings from PATH\n"
         "  --check      tell what the run would read, write and start; write nothing\n"
         "  --remove     remove the entry that the section made (even once the section is gone)\n"
         "  --list       list the sections, installed or not, and the entries of sections\n"
         "               that are gone\n"
         "  --json       with --list: as one JSON document (see pindrel(1))\n"
         "  --system     every user's menu (/usr/local/share, /etc/xdg; on Windows the common\n"
         "               Start menu), not the user's own\n"
         "  --           the words that follow are the section's name, whatever they look like\n"
         "\n"
         "  settings: " +
         settings +
         "\n"
         "  entries:  the user's applications menu (freedesktop menu files under\n"
         "            ~/.local/share and ~/.config); on Windows, the Start menu's Programs folder\n"
         "\n"
         "Exit status: 0 made (removed, listed); 1 the group or the link was refused or could not\n"
         "be written (nothing to remove, or a file was left alone);\n"
         "2 the settings lack the link's title or location (no file, no such section or key), or\n"
         "an option is unknown; 3 the setup toolkit could not be loaded.\n"
         "A section whose name is the whole argument text runs, whatever it looks like (a section\n"
         "named --help, say). See pindrel(1).\n";
}

int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushing here lets a write error on buffered text become status 1 instead of passing unnoticed
  // until exit.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The words from `first` on, joined with single blanks: the section they name.
std::wstring Joined(const std::vector<std::wstring>& words, std::size_t first) {
  std::wstring text;
  for (std::size_t i = first; i < words.size(); ++i) {
    // The blank goes before every word but the first, so {"--check", "My", "App"} from 1 gives "My
    // App". A start at or past the end gives an empty text.
    if (i > first) text.push_back(L' ');
    text += words[i];
  }
  return text;
}

// The options that choose what the run does.
const std::map<std::wstring, SystemPlatform::Action>& Actions() {
  // One static map serves all calls, so the iterators that find() and end() return from separate
  // calls can be compared.
  static const std::map<std::wstring, SystemPlatform::Action> actions = {
      {L"--check", SystemPlatform::Action::kCheck},
      {L"--remove", SystemPlatform::Action::kRemove},
      {L"--list", SystemPlatform::Action::kList}};
  return actions;
}

// Says why the command line is refused, with the usage; the exit status.
int Refuse(const std::string& why) {
  std::fputs(("pindrel: " + why + "\n" + kUsage).c_str(), stderr);
  return 2;
}

}  // namespace

std::optional<int> AnswerOptions(SystemPlatform& platform) {
  const std::wstring text = platform.ArgumentText();
  if (text.empty()) {
    if (StandardErrorIsTerminal()) std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  // Indexing is valid only because the empty text has already returned.
  if (text[0] != L'-') return std::nullopt;  // a plain run reads nothing more
  std::wstring settings = platform.SettingsFile();
  // Captures the path by reference, so after --file the later lookups search the new file.
  const auto names_section = [&](const std::wstring& name) {
    return HasSection(charset::ToAnsi(name), charset::ToAnsi(settings));
  };
  if (names_section(text)) return std::nullopt;
  const std::vector<std::wstring> words = platform.ArgumentWords();
  std::optional<SystemPlatform::Action> asked;
  bool json = false;
  std::size_t at = 0;
  // The emptiness test guards the index: an empty quoted argument ends the options instead of
  // being read past.
  for (; at < words.size() && !words[at].empty() && words[at][0] == L'-'; ++at) {
    const std::wstring& word = words[at];
    // The first position is left out because the whole text was looked up above. With a section
    // [--list], "--check --list" stops here at the second word and checks that section.
    if (at > 0 && names_section(Joined(words, at))) break;
    if (word == L"--") {
      ++at;
      break;
    }
    if (word == L"--help" || word == L"-h") return Print(HelpText(charset::ToAnsi(settings)));
    if (word == L"--version" || word == L"-V") {
      return Print(std::string("pindrel ") + PINDREL_VERSION + "\n");
    }
    if (word == L"--") {  // the words that follow name the section, whatever they look like
      ++at;
      break;
    }
    const auto action = Actions().find(word);
    if (action != Actions().end()) {
      // Repeating the same action is harmless; only two different ones are refused.
      if (asked && *asked != action->second) return Refuse("give one of --check, --remove, --list");
      asked = action->second;
    } else if (word == L"--system") {
      platform.ForAllUsers();
    } else if (word == L"--json") {
      json = true;
    } else if (word == L"--no-box") {
      platform.ShowNoBoxes();
    } else if (word == L"--file" && at + 1 < words.size()) {
      // Steps onto the path, and the loop's own increment then passes it, so a path starting with
      // '-' is not taken for an option. When --file is the last word, the branch condition fails
      // and the refusal below names the lacking path.
      settings = words[++at];
      platform.ReadSettingsFrom(settings);
    } else {
      return Refuse(word == L"--file" ? std::string("--file needs the path of a settings file")
                                      : "unknown option \"" + charset::ToAnsi(word) + "\"");
    }
  }
  using Action = SystemPlatform::Action;
  const std::wstring section = Joined(words, at);
  // An unset action also differs from kList, so --json alone is refused. Testing after the loop
  // lets --json and --list come in either order.
  if (json && asked != Action::kList) return Refuse("--json goes with --list");
  if (asked == Action::kList && !section.empty()) return Refuse("--list takes no section");
  if ((asked == Action::kCheck || asked == Action::kRemove) && section.empty()) {
    return Refuse(std::string(asked == Action::kCheck ? "--check" : "--remove") +
                  " needs a section");
  }
  // Without an action word the platform keeps the action it already had.
  if (asked) platform.Do(*asked);
  if (json) platform.ListAsJson();
  // The section may be empty here, as with --list or a lone --no-box.
  platform.RunSection(section);
  return std::nullopt;
}

}  // namespace pindrel
