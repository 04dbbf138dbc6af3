// The argument text on Windows: the words of the process's command line after the program's own
// name, joined with single blanks, as on other systems; and the line itself.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "platform/command_line.h"

namespace pindrel {

std::wstring ArgumentText(int argc, char** argv) {
  // As CommandLineToArgvW splits the line: quotes group ("Read Me" is [Read Me]), a quoted run of
  // blanks is kept, and the blank that cmd leaves before a redirection ("pindrel Sample >> log")
  // is no part of the name.
  std::wstring text;
  for (const std::wstring& word : ArgumentWords(argc, argv)) {
    if (!text.empty()) text.push_back(L' ');
    text += word;
  }
  return text;
}

std::wstring WholeArgumentText(int, char**) {
  // The program's name ends at its closing quote, or else at the first blank, as the C runtime
  // and CommandLineToArgvW take it.
  const std::wstring_view line = GetCommandLineW();
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring_view::npos ? line.size() : at + 1;
  }
  at = std::min(line.find_first_of(L" \t", at), line.size());
  const std::size_t first = line.find_first_not_of(L" \t", at);
  if (first == std::wstring_view::npos) return L"";
  return std::wstring(line.substr(first, line.find_last_not_of(L" \t") + 1 - first));
}

std::vector<std::wstring> ArgumentWords(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> found;
  for (int i = 1; words && i < count; ++i) found.emplace_back(words[i]);
  LocalFree(words);
  return found;
}

std::wstring CommandLine(const std::vector<std::wstring>& words) {
  std::wstring line;
  for (const std::wstring& word : words) {
    if (!line.empty()) line.push_back(L' ');
    if (!word.empty() && word.find_first_of(L" \t\"&|<>^%()") == std::wstring::npos) {
      line += word;
      continue;
    }
    // In quotes, backslashes count only before a quote: those are doubled, and the quote escaped.
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
      line.push_back(c);
    }
    line.append(2 * backslashes, L'\\');
    line.push_back(L'"');
  }
  return line;
}

}  // namespace pindrel
