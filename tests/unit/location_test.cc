// Relative locations taken from the settings' folder.
#include "location.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/platform.h"

namespace pindrel {
namespace {

#ifdef _WIN32
const std::wstring kFolder = L"C:\\cfg";
#else
const std::wstring kFolder = L"/cfg";
#endif

// "@" stands for the settings' folder and its separator.
std::wstring Expanded(std::wstring text) {
  const std::wstring prefix = kFolder + kPathSeparator;
  for (std::size_t at; (at = text.find(L'@')) != std::wstring::npos;) {
    text.replace(at, 1, prefix);
  }
  return text;
}

TEST(LocationFrom, TakesRelativePathsFromTheSettingsFolder) {
  // What is in the settings' folder.
  const std::set<std::wstring> there = {Expanded(L"@readme.txt"), Expanded(L"@My Files/a b.txt"),
                                        Expanded(L"@setup.exe")};
  const auto exists = [&](const std::wstring& path) { return there.count(path) > 0; };
  const struct {
    const wchar_t* location;
    const wchar_t* expected;
  } cases[] = {
      {L"readme.txt", L"@readme.txt"},                // a bare name found there
      {L"My Files/a b.txt", L"@My Files/a b.txt"},    // the whole location, blanks and all
      {L"tool/run.sh", L"@tool/run.sh"},              // a path, though nothing is there yet
      {L"tool/run.sh --x y", L"@tool/run.sh --x y"},  // its program part
      {L"setup.exe /S", L"@setup.exe /S"},
      {L"\"tool/my app\" --x", L"\"@tool/my app\" --x"},
      {L"\"tool/my app", L"\"tool/my app"},  // an unclosed quote: as written
      {L"notepad.exe", L"notepad.exe"},      // a bare name for the system to search for
      {L"firefox %u", L"firefox %u"},
      {L"%ProgramFiles%/App/app.exe /S", L"%ProgramFiles%/App/app.exe /S"},
      {L"\"%ProgramFiles%/My App/app.exe\"", L"\"%ProgramFiles%/My App/app.exe\""},
      {L"https://example.org/x/y", L"https://example.org/x/y"},
      {L"mailto:someone", L"mailto:someone"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocationFrom(kFolder, c.location, exists), Expanded(c.expected)) << c.location;
  }
#ifdef _WIN32
  for (const wchar_t* absolute : {L"C:\\x\\y.exe", L"\\x\\y.exe", L"\\\\server\\share\\x", L"D:/x"})
#else
  for (const wchar_t* absolute : {L"/usr/bin/x", L"/x y"})
#endif
    EXPECT_EQ(LocationFrom(kFolder, absolute, exists), absolute);
  // "~/" leads from the home folder, where the system has one.
  for (const auto& [location, expected] :
       {std::pair(L"~/opt/tool.AppImage", L"/home/u/opt/tool.AppImage"),
        std::pair(L"~", L"/home/u"), std::pair(L"~other/x", L"@~other/x"),
        std::pair(L"x/~/y", L"@x/~/y")}) {
    EXPECT_EQ(LocationFrom(kFolder, location, exists, L"/home/u/"), Expanded(expected)) << location;
  }
  EXPECT_EQ(LocationFrom(kFolder, L"~/x", exists),
            Expanded(L"@~/x"));  // none: a name
                                 // A folder that is a root is not doubled.
#ifdef _WIN32
  EXPECT_EQ(LocationFrom(L"C:\\", L"tool\\x", exists), L"C:\\tool\\x");
#else
  EXPECT_EQ(LocationFrom(L"/", L"tool/x", exists), L"/tool/x");
#endif
}

}  // namespace
}  // namespace pindrel
