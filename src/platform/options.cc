// Usage, help and version.
#include "platform/options.h"

#include <cstdio>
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

constexpr char kUsage[] =
    "usage: pindrel [--no-box] [--file PATH] SECTION (pindrel --help tells more)\n";

std::string HelpText(const std::string& settings) {
  return "usage: pindrel [--no-box] [--file PATH] SECTION\n"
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
         "\n"
         "  settings: " +
         settings +
         "\n"
         "  entries:  the user's applications menu (freedesktop menu files under\n"
         "            ~/.local/share and ~/.config); on Windows, the Start menu's Programs folder\n"
         "\n"
         "Exit status: 0 made; 1 the group or the link was refused or could not be written;\n"
         "2 the settings lack the link's title or location (no file, no such section or key), or\n"
         "an option is unknown; 3 the setup toolkit could not be loaded.\n"
         "A section whose name is the whole argument text runs, whatever it looks like (a section\n"
         "named --help, say). See pindrel(1).\n";
}

int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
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

}  // namespace

std::optional<int> AnswerOptions(SystemPlatform& platform) {
  const std::wstring text = platform.ArgumentText();
  if (text.empty()) {
    if (StandardErrorIsTerminal()) std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  if (text[0] != L'-') return std::nullopt;  // a plain run reads nothing more
  std::wstring settings = platform.ExecutableDirectory() + kPathSeparator + L"pindrel.ini";
  const auto names_section = [&](const std::wstring& name) {
    return HasSection(charset::ToAnsi(name), charset::ToAnsi(settings));
  };
  if (names_section(text)) return std::nullopt;
  const std::vector<std::wstring> words = platform.ArgumentWords();
  std::size_t at = 0;
  for (; at < words.size() && !words[at].empty() && words[at][0] == L'-'; ++at) {
    const std::wstring& word = words[at];
    if (at > 0 && names_section(Joined(words, at))) break;
    if (word == L"--") {
      ++at;
      break;
    }
    if (word == L"--help" || word == L"-h") return Print(HelpText(charset::ToAnsi(settings)));
    if (word == L"--version" || word == L"-V") {
      return Print(std::string("pindrel ") + PINDREL_VERSION + "\n");
    }
    if (word == L"--no-box") {
      platform.ShowNoBoxes();
    } else if (word == L"--file" && at + 1 < words.size()) {
      settings = words[++at];
      platform.ReadSettingsFrom(settings);
    } else {
      std::fputs(("pindrel: " +
                  (word == L"--file" ? std::string("--file needs the path of a settings file")
                                     : "unknown option \"" + charset::ToAnsi(word) + "\"") +
                  "\n" + kUsage)
                     .c_str(),
                 stderr);
      return 2;
    }
  }
  platform.RunSection(Joined(words, at));
  return std::nullopt;
}

}  // namespace pindrel
