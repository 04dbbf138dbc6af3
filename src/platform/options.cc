// Usage, help and version.
#include "platform/options.h"

#include <cstdio>
#include <string>

#include "platform/profile_diagnosis.h"
#include "platform/terminal.h"
#include "text/ansi.h"

#ifndef PINDREL_VERSION
#error "the build names the version"
#endif

namespace pindrel {
namespace {

constexpr char kUsage[] = "usage: pindrel SECTION (pindrel --help tells more)\n";

std::string HelpText(const std::string& settings) {
  return "usage: pindrel SECTION\n"
         "\n"
         "Makes the Start-menu entry that the section SECTION of the settings file describes:\n"
         "a program group (the key \"folder\", groups nested with \\) and a link in it "
         "(\"titel\",\n"
         "the link's title, and \"locatie\", the program, file or address it starts).\n"
         "Every word after pindrel is part of the section name: pindrel My App reads [My App].\n"
         "\n"
         "  settings: " +
         settings +
         "\n"
         "  entries:  the user's applications menu (freedesktop menu files under\n"
         "            ~/.local/share and ~/.config); on Windows, the Start menu's Programs folder\n"
         "\n"
         "Exit status: 0 made; 1 the group or the link was refused or could not be written;\n"
         "2 the settings lack the link's title or location (no file, no such section or key);\n"
         "3 the setup toolkit could not be loaded.\n"
         "A section named --help, -h, --version or -V runs as any other. See pindrel(1).\n";
}

}  // namespace

std::optional<int> AnswerOptions(Platform& platform) {
  const std::wstring text = platform.ArgumentText();
  if (text.empty()) {
    if (StandardErrorIsTerminal()) std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  const bool help = text == L"--help" || text == L"-h";
  const bool version = text == L"--version" || text == L"-V";
  if (!help && !version) return std::nullopt;
  const std::wstring settings = platform.ExecutableDirectory() + kPathSeparator + L"pindrel.ini";
  if (HasSection(charset::ToAnsi(text), charset::ToAnsi(settings))) return std::nullopt;
  const std::string answer = version ? std::string("pindrel ") + PINDREL_VERSION + "\n"
                                     : HelpText(charset::ToAnsi(settings));
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace pindrel
