// The toolkit's rules, the same on every system: where folder paths lead, Windows names, and
// Windows argument texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "file_name_rules.h"
#include "menu_path.h"
#include "windows_arguments.h"

namespace stkit {
namespace {

using Names = std::vector<std::string>;

// Paths start in the Programs folder: "..\Programs\x" climbs one level, comes back and gives
// {"x"}. An empty list means Programs itself, while nullopt means that the path ends outside it,
// as "A\..\..\..\.." does after undoing A and climbing two levels more.
TEST(ResolveUnderPrograms, FollowsWindowsPathRules) {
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

// The function's result is false in a condition when the name is usable, hence the negation. A
// device name stays refused in either case, with an extension and with a blank before it ("AUX
// .x"), but COM0 and CONSOLE pass.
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
  for (const auto& c : cases) EXPECT_EQ(!WindowsNameProblem(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace stkit
