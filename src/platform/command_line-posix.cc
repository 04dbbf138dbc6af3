// The argument text on POSIX systems: the arguments joined with single blanks.
#include <algorithm>
#include <string_view>

#include "platform/command_line.h"
#include "text/ansi.h"

namespace pindrel {

std::wstring ArgumentText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text += argv[i];
  }
  return text::FromAnsi(text);
}

std::wstring WholeArgumentText(int argc, char** argv) { return ArgumentText(argc, argv); }

std::vector<std::wstring> ArgumentWords(int argc, char** argv) {
  std::vector<std::wstring> words;
  for (int i = 1; i < argc; ++i) words.push_back(text::FromAnsi(argv[i]));
  return words;
}

namespace {

// `word` as sh reads it: as it stands when it holds only characters that sh takes as they are,
// else in single quotes.
std::wstring ShellWord(const std::wstring& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           std::wstring_view(L"-_./=:,+@%").find(c) != std::wstring_view::npos;
  });
  if (plain) return word;
  std::wstring quoted = L"'";
  for (const wchar_t c : word) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
  return quoted + L"'";
}

}  // namespace

std::wstring CommandLine(const std::vector<std::wstring>& words) {
  std::wstring line;
  for (const std::wstring& word : words) line += (line.empty() ? L"" : L" ") + ShellWord(word);
  return line;
}

}  // namespace pindrel
