// The toolkit's rules, the same on every system: the checks of a call and their messages, where
// folder paths lead, Windows names, and Windows argument texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stkit/common/file_name_rules.h"
#include "stkit/common/menu_path.h"
#include "stkit/common/request.h"
#include "stkit/common/windows_arguments.h"

namespace stkit {
namespace {

using Names = std::vector<std::string>;

// Checks the toolkit's rules through tables of inputs and expected results, without making a
// folder or link. The target system is an argument of ResolveLink and ResolveGroup, and
// SplitTarget asks about files through callbacks, so the Windows rules run on other systems as
// well. The later tests build on the earlier ones' subjects: a link is refused when its folder
// leaves Programs or when Windows could not carry its names.
TEST(ResolveUnderPrograms, FollowsWindowsPathRules) {
  // A path starts in Programs and is walked name by name. Two steps up and back through Start Menu
  // and Programs leave just what follows, here Games and Cards. An empty list means Programs
  // itself, nullopt a path that ends outside it.
  const struct {
    const char* path;
    std::optional<Names> submenus;
  } cases[] = {
      {"..\\..\\Start Menu\\Programs\\", Names{}},
      {"..\\..\\Start Menu\\Programs\\Games\\Cards", Names{"Games", "Cards"}},
      {"..\\..\\start menu\\PROGRAMS\\G", Names{"G"}},
      {"../../Start Menu/Programs/A\\B", Names{"A", "B"}},
      {"A\\\\.\\B\\", Names{"A", "B"}},
      {"A\\..\\B", Names{"B"}},
      {"", Names{}},
      {"..\\Programs\\x", Names{"x"}},
      {"..", std::nullopt},
      {"..\\..\\..\\Windows\\Start Menu\\Programs", std::nullopt},
      {"..\\..\\Start Menu\\Other", std::nullopt},
      {"A\\..\\..\\..\\..", std::nullopt},
      {"/etc", Names{"etc"}},  // a leading separator is an empty name, as every other
      {"C:\\Windows", Names{"C:", "Windows"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveUnderPrograms(c.path), c.submenus) << c.path;
  }
}

TEST(SplitWindowsArguments, FollowsTheCRuntimeRules) {
  // Backslashes count as escapes only before a quote: a pair there gives one backslash and an odd
  // one makes the quote literal, while the two at the end of the text both stay. Quotes can open
  // inside a word, so x"y z"w is one argument, and an empty pair still makes an argument.
  const struct {
    const char* text;
    Names arguments;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"\"", {""}},
      {"a\\b", {"a\\b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"x\"y z\"w", {"xy zw"}},
      {"end\\\\", {"end\\\\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitWindowsArguments(c.text), c.arguments) << c.text;
}

TEST(SplitTarget, SplitsAsExplorersTargetField) {
  // The files there: two programs, one in a folder with a blank, and a document.
  const std::vector<std::string> programs = {"C:\\Windows\\notepad.exe",
                                             "C:\\Program Files\\App\\app.exe"};
  const auto is_program = [&](const std::string& path) {
    return std::find(programs.begin(), programs.end(), path) != programs.end();
  };
  // Each program exists too, but the document exists without being a program; that difference
  // keeps its name from being split at the blank.
  const auto exists = [&](const std::string& path) {
    return is_program(path) || path == "C:\\My Documents\\a b.txt";
  };
  const struct {
    const char *location, *arguments, *program, *split_arguments;
  } cases[] = {
      {"C:\\Windows\\notepad.exe C:\\win.ini", "", "C:\\Windows\\notepad.exe", "C:\\win.ini"},
      {"C:\\Windows\\notepad.exe  a b", "c", "C:\\Windows\\notepad.exe", "a b c"},
      {"\"C:\\Program Files\\App\\app.exe\" -x", "", "C:\\Program Files\\App\\app.exe", "-x"},
      {"C:\\Program Files\\App\\app.exe -x", "", "C:\\Program Files\\App\\app.exe", "-x"},
      {"\"C:\\Windows\\notepad.exe\"", "", "C:\\Windows\\notepad.exe", ""},
      // Left as they are: a file that is there, an address, a program to come, a bad quote.
      {"C:\\My Documents\\a b.txt", "", "C:\\My Documents\\a b.txt", ""},
      {"https://example.org/a b", "", "https://example.org/a b", ""},
      {"C:\\Later\\x.exe -y", "", "C:\\Later\\x.exe -y", ""},
      {"\"C:\\Windows\\notepad.exe\"x", "", "\"C:\\Windows\\notepad.exe\"x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    // An unquoted path may hold blanks itself: "C:\Program" is no program here, so the split has
    // to fall after app.exe. Arguments found in the location come before those given and are
    // joined by one blank, so "  a b" and "c" make "a b c".
    const SplitLocation split = SplitTarget(c.location, c.arguments, exists, is_program);
    EXPECT_EQ(split.location, c.program);
    EXPECT_EQ(split.arguments, c.split_arguments);
  }
}

TEST(WindowsNameProblem, RefusesWhatWindowsCannotName) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"Editor", true},    {"My Editor 2.0", true}, {"Caf\xC3\xA9", true}, {"CONSOLE", true},
      {"", false},         {"a/b", false},          {"a\\b", false},       {"a:b", false},
      {"a*", false},       {"a?", false},           {"\"q\"", false},      {"<a>", false},
      {"a|b", false},      {"tab\t", false},        {"dot.", false},       {"blank ", false},
      {"CON", false},      {"con.txt", false},      {"Nul", false},        {"COM1", false},
      {"lpt9.lnk", false}, {"COM0", true},          {"AUX .x", false},
  };
  // The function gives a problem or nothing, hence the negation. Device names are refused in
  // either case and with an extension, even with a blank before the dot as in "AUX .x", but only
  // as the whole stem: CONSOLE passes, and so does COM0.
  for (const auto& c : cases) EXPECT_EQ(!WindowsNameProblem(c.name), c.ok) << c.name;
}

// A refusal as this system's messages show it, from its form on POSIX systems: on Windows '\' and
// '"' are not escaped.
std::string Shown(std::string_view posix) {
#ifdef _WIN32
  std::string shown;
  for (std::size_t i = 0; i < posix.size(); ++i) {
    // Stepping over the first backslash and copying the next character keeps the second of a pair
    // from starting a new escape. A backslash before x stays, so A\\\x1b becomes A\\x1b.
    if (posix[i] == '\\' && i + 1 < posix.size() && (posix[i + 1] == '\\' || posix[i + 1] == '"')) {
      ++i;
    }
    shown.push_back(posix[i]);
  }
  return shown;
#else
  return std::string(posix);
#endif
}

TEST(ResolveLink, RefusesByTheRulesOfEachSystem) {
  const auto F = System::kFreedesktop, W = System::kWindows;
  // The title with a control character is written as two literals because "\x01b" would be read as
  // one longer hex escape. Some rows differ only by system: "a:b" is a good title for a desktop
  // entry but no Windows file name.
  const struct {
    System system;
    const char *folder, *title, *location, *arguments;
    const char* refusal;  // null: made
  } cases[] = {
      {F, "G\\H", "T", "/bin/true", "", nullptr},
      {W, "G\\H", "T", "C:\\x.exe", "-a", nullptr},
      {F, "G", "", "/bin/true", "", "refused: the link has no title; no link made"},
      {W, "G", "", "x", "", "refused: the link has no title; no link made"},
      {F, "G", "T", "", "", "refused: the link \"T\" has no location; no link made"},
      {F, "G",
       "a\x01"
       "b",
       "/bin/true", "",
       "refused: the link title \"a\\x01b\" holds a control character, which desktop entries "
       "cannot carry"},
      {F, "G", "T", "/bin/\xC2\x9Bx", "",
       "refused: the link location \"/bin/\\u009bx\" holds a control character, which desktop "
       "entries cannot carry"},
      {W, "G", "T", "C:\\\x01", "", nullptr},  // a link's target is no file name of its own
      {F, "G", "a:b", "/bin/true", "", nullptr},
      {W, "G", "a:b", "x", "",
       "refused: the link title \"a:b\" cannot name a file on Windows: it holds the character :"},
      {F, "..\\..", "T", "/bin/true", "",
       "refused: the folder \"..\\\\..\" leads out of the Programs folder"},
      // A link's folder is named as the user wrote it, without the way back into Programs.
      {F, "..\\..\\start menu\\Programs/..\\etc", "T", "/bin/true", "",
       "refused: the folder \"..\\\\etc\" leads out of the Programs folder"},
      {W, "A\\CON", "T", "x", "",
       "refused: the folder \"A\\\\CON\" names the folder \"CON\", which Windows cannot "
       "make: it is a device name"},
      {F, "A\\CON", "T", "/bin/true", "", nullptr},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so no message is left over from the row before.
    std::string refusal;
    const auto link = ResolveLink(c.folder, c.title, c.location, c.arguments, c.system, &refusal);
    // Rows without a refusal must give a link; the others must give none and the exact message.
    EXPECT_EQ(link.has_value(), c.refusal == nullptr) << c.title << " " << c.location;
    if (c.refusal) {
      EXPECT_EQ(refusal, Shown(c.refusal));
    }
  }
  std::string refusal;
  const auto link = ResolveLink("..\\..\\Start Menu\\Programs\\A\\B", "T", "/x", "-v", F, &refusal);
  ASSERT_TRUE(link);
  // The way out of Programs and back is gone from the result; only the submenus below it remain.
  EXPECT_EQ(link->submenus, (Names{"A", "B"}));
  EXPECT_EQ(link->arguments, "-v");
  // A group's folder goes through the same check for control characters as a link's texts.
  EXPECT_EQ(ResolveGroup("A\\\x1b", F, &refusal), std::nullopt);
  EXPECT_EQ(refusal, Shown("refused: the folder \"A\\\\\\x1b\" holds a control character, which "
                           "desktop entries cannot carry"));
  EXPECT_EQ(ResolveGroup("A\\\x1b", W, &refusal), std::nullopt);  // no Windows name either
}

}  // namespace
}  // namespace stkit
