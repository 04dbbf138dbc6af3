// The argument text on POSIX systems: the arguments joined with single blanks.
#include "platform/command_line.h"
#include "text/ansi.h"

namespace pindrel {

std::wstring ArgumentText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text += argv[i];
  }
  return charset::FromAnsi(text);
}

std::vector<std::wstring> ArgumentWords(int argc, char** argv) {
  std::vector<std::wstring> words;
  for (int i = 1; i < argc; ++i) words.push_back(charset::FromAnsi(argv[i]));
  return words;
}

}  // namespace pindrel
