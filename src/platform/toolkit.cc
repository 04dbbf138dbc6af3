// The toolkit's calls, the same on every system; loading the library is the system's part.
#include "platform/toolkit.h"

#include "platform/function_cast.h"
#include "stkit/stkit432.h"
#include "text/ansi.h"

namespace pindrel {
namespace {

using CreateShellFolderFunction = decltype(&fCreateShellFolder);
using CreateShellLinkFunction = decltype(&fCreateShellLink);

}  // namespace

int Toolkit::CreateShellFolder(const std::wstring& group) {
  const auto function = FunctionCast<CreateShellFolderFunction>(Function("fCreateShellFolder"));
  const int made = function ? function(charset::ToAnsi(group).c_str()) : 0;
  if (made == 0) failed_ = true;
  return made;
}

int Toolkit::CreateShellLink(const std::wstring& folder, const std::wstring& title,
                             const std::wstring& location, const std::wstring& arguments) {
  const auto function = FunctionCast<CreateShellLinkFunction>(Function("fCreateShellLink"));
  const int made =
      function ? function(charset::ToAnsi(folder).c_str(), charset::ToAnsi(title).c_str(),
                          charset::ToAnsi(location).c_str(), charset::ToAnsi(arguments).c_str())
               : 0;
  if (made == 0) failed_ = true;
  return made;
}

}  // namespace pindrel
