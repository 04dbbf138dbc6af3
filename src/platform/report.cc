// The program's lines on standard output and error.
#include "platform/report.h"

#include <cstdio>
#include <string>

#include "text/ansi.h"
#include "text/stream.h"
#include "text/utf8.h"

namespace pindrel {

bool WriteText(std::FILE* stream, std::wstring_view text) {
  return text::WriteUtf8(stream, text::EncodeUtf8(text));
}

void Report(std::wstring_view line) {
  std::wstring text = text::FromAnsi(kProgramName) + L": ";
  text.append(line);
  text.push_back(L'\n');
  WriteText(stderr, text);
}

void Report(std::string_view line) { Report(text::FromAnsi(line)); }

void Print(std::wstring_view line) {
  std::wstring text(line);
  text.push_back(L'\n');
  WriteText(stdout, text);
}

}  // namespace pindrel
