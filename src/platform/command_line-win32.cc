// The argument text on Windows: the process's command line after the program's own name.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "platform/command_line.h"

namespace pindrel {

std::wstring ArgumentText(int, char**) {
  std::wstring_view line = GetCommandLineW();
  // The program's name ends at the closing quote when it starts with one, else at a blank, as
  // Windows itself reads it.
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    const std::size_t close = line.find(L'"', 1);
    at = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    at = line.find_first_of(L" \t");
    if (at == std::wstring_view::npos) at = line.size();
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  std::wstring text(line.substr(at));
  // `pindrel "My App"` names [My App], as it does on other systems.
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"' &&
      text.find(L'"', 1) == text.size() - 1) {
    text = text.substr(1, text.size() - 2);
  }
  return text;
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
