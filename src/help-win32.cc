// Usage and help on Windows.
#include "help.h"

namespace pindrel {

// Main writes this to standard error when the argument text is empty and either standard error is
// a terminal or lines are being kept for a box. It points to /? where the freedesktop usage points
// to --help; the two lines are otherwise the same in both files, so a change to the synopsis
// belongs in both.
const wchar_t kUsage[] =
    L"usage: pindrel [--system] [--no-box] [--json] [--file PATH] [--check | --remove] SECTION\n"
    L"       pindrel [--system] [--file PATH] --list [--json]   (pindrel /? tells more)\n";

std::wstring HelpText(const std::wstring& settings) {
  return L"usage: pindrel [--system] [--no-box] [--json] [--file PATH] [--check | --remove] "
         L"SECTION\n"
         L"       pindrel [--system] [--file PATH] --list [--json]\n"
         L"       pindrel [--file PATH] --sections\n"
         L"       pindrel /? | --help | -h | --version | -V\n"
         L"\n"
         L"Makes the Start-menu entry that the section SECTION of the settings file describes: a\n"
         L"program group (the key \"folder\", groups nested with \\) and a shortcut in it\n"
         L"(\"titel\", the shortcut's name, and \"locatie\", the program, document or address it\n"
         L"starts; a program may be followed by its arguments: C:\\Tools\\setup.exe /S; the\n"
         L"optional \"icoon\", its icon: an .ico, or an .exe or .dll with its index;\n"
         L"\"omschrijving\", its description; \"argumenten\", more arguments; \"werkmap\", the\n"
         L"folder it starts in).\n"
         L"A relative \"locatie\" is taken from the settings file's folder.\n"
         L"Every word after pindrel is part of the section name: pindrel My App reads [My App].\n"
         L"\n"
         L"  --no-box     show \"not found\" as a line only, never in a box, for batch files\n"
         L"  --log FILE   append the lines meant for standard error to FILE instead: for a\n"
         L"               scheduled task or an installer, with --no-box\n"
         L"  --file PATH  read the settings from PATH (a relative PATH from the current folder)\n"
         L"  --check      tell what the run would read, write and start; write nothing\n"
         L"               (with --remove: what the removal would remove)\n"
         L"  --remove     remove the shortcut that the section made (even once the section is\n"
         L"               gone)\n"
         L"  --list       list the sections, installed or not, and the shortcuts of sections\n"
         L"               that are gone\n"
         L"  --json       the result as one JSON object, for tools: files written or removed,\n"
         L"               or the list (see README.txt)\n"
         L"  --owner NAME the shortcuts' owner, recorded in each and listed by it: NAME in place\n"
         L"               of the settings file's path\n"
         L"  --all-owners with --list: the orphans of every owner, not only this one's\n"
         L"  --sections   the names of the sections, one a line\n"
         L"  --system     every user's Start menu (run as an administrator), not the user's own\n"
         L"  --           the words that follow are the section's name, whatever they look like\n"
         L"\n"
         L"  settings: " +
         settings +
         L"\n"
         L"  entries:  the Start menu's Programs folder\n"
         L"\n"
         L"Exit status (%ERRORLEVEL%): 0 made (removed or already gone, listed); 1 the group or\n"
         L"the shortcut was refused or could not be written (with --remove: a file was left\n"
         L"alone); 2 the settings lack the shortcut's title or location (no file, no such section\n"
         L"or key), or an option is unknown; 3 STKIT432.DLL could not be loaded.\n"
         L"In cmd, PowerShell and batch files, \"pindrel\" runs pindrel.com, which waits and sets\n"
         L"%ERRORLEVEL%; pindrel.exe is for shortcuts and Explorer.\n"
         L"A section whose name is the whole argument text runs, whatever it looks like (a "
         L"section\n"
         L"named --help, say). See README.txt beside the program.\n";
}

}  // namespace pindrel
