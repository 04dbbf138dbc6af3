// Usage and help on freedesktop systems.
#include "help.h"

namespace pindrel {

// help.h must stay included here: a const array at namespace scope is private to its file unless
// an earlier extern declaration gives it outside linkage, and main prints this one when the
// argument text is empty. The Windows help defines the same two names, so a program can link only
// one of the two files.
const wchar_t kUsage[] =
    L"usage: pindrel [--system] [--no-box] [--json] [--file PATH] [--check | --remove] SECTION\n"
    L"       pindrel [--system] [--file PATH] --list [--json]   (pindrel --help tells more)\n";

std::wstring HelpText(const std::wstring& settings) {
  return L"usage: pindrel [--system] [--no-box] [--json] [--file PATH] [--check | --remove] "
         L"SECTION\n"
         L"       pindrel [--system] [--file PATH] --list [--json]\n"
         L"       pindrel [--file PATH] --sections\n"
         L"       pindrel --help | -h | --version | -V\n"
         L"\n"
         L"Makes the menu entry that the section SECTION of the settings file describes: a\n"
         L"program group (the key \"folder\", groups nested with \\) and a link in it (\"titel\",\n"
         L"the link's title, and \"locatie\", the program, file or address it starts; the\n"
         L"optional \"icoon\", its icon; \"omschrijving\", \"trefwoorden\", \"argumenten\",\n"
         L"\"werkmap\" and \"terminal\": see pindrel(1)). A relative \"locatie\" is taken from "
         L"the\n"
         L"settings file's folder, one that begins with ~/ from the home folder.\n"
         L"Every word after pindrel is part of the section name: pindrel My App reads [My App].\n"
         L"\n"
         L"  --no-box     say \"not found\" on standard error only, for scripts\n"
         L"  --log FILE   append the lines meant for standard error to FILE instead\n"
         L"  --file PATH  read the settings from PATH (-: from standard input)\n"
         L"  --check      tell what the run would read, write and start; write nothing\n"
         L"               (with --remove: what the removal would remove)\n"
         L"  --remove     remove the entry that the section made (even once the section is gone)\n"
         L"  --list       list the sections, installed or not, and the entries of sections\n"
         L"               that are gone\n"
         L"  --json       the result as one JSON object, for tools: files written or removed\n"
         L"               with their texts before and after, or the list (see pindrel(1))\n"
         L"  --sections   the names of the sections, one a line, for shell completion\n"
         L"  --owner NAME the entries' owner, recorded in each and listed by it: NAME in place\n"
         L"               of the settings file's path\n"
         L"  --all-owners with --list: the orphans of every owner, not only this one's\n"
         L"  --system     every user's menu (/usr/local/share, /etc/xdg), not the user's own\n"
         L"  --data-dir DIR, --config-dir DIR\n"
         L"               every user's menu in DIR in place of /usr/local/share, /etc/xdg\n"
         L"  --destdir ROOT\n"
         L"               every user's menu staged under ROOT for a package build, for a target\n"
         L"               of /usr/share and /etc/xdg (or --data-dir, --config-dir)\n"
         L"  --           the words that follow are the section's name, whatever they look like\n"
         L"\n"
         L"  settings: " +
         settings +
         L"\n"
         L"  entries:  the user's applications menu (freedesktop menu files under\n"
         L"            ~/.local/share and ~/.config)\n"
         L"\n"
         L"Exit status: 0 made (removed or already gone, listed); 1 the group or the link was\n"
         L"refused or could not be written (with --remove: a file was left alone);\n"
         L"2 the settings lack the link's title or location (no file, no such section or key), or\n"
         L"an option is unknown; 3 the setup toolkit could not be loaded.\n"
         L"A section whose name is the whole argument text runs, whatever it looks like (a "
         L"section\n"
         L"named --help, say). See pindrel(1).\n";
}

}  // namespace pindrel
