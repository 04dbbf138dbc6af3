#include "stkit/windows/link_plan.h"

#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shlobj.h>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "text/ansi.h"
#include "text/windows_text.h"

namespace stkit {
namespace {

// The longest path that Explorer and most programs open.
constexpr std::size_t kMaxPath = MAX_PATH - 1;

// The folder of `names` below the Programs folder.
std::optional<std::wstring> FolderPath(const std::vector<std::string>& names, Status* status) {
  auto folder = ProgramsFolder(status);
  if (!folder) return std::nullopt;
  for (const std::string& name : names) *folder += L"\\" + Decode(CP_UTF8, name);
  return folder;
}

// `path` with the environment's variables (%NAME%) put in, as the shell puts them in a
// shortcut's target; as it is when it names none.
std::wstring Expanded(const std::wstring& path) {
  if (path.find(L'%') == std::wstring::npos) return path;
  std::wstring expanded(32768, L'\0');
  const DWORD n =
      ExpandEnvironmentStringsW(path.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
  if (n == 0 || n > expanded.size()) return path;
  expanded.resize(n - 1);
  return expanded;
}

}  // namespace

std::optional<std::wstring> ProgramsFolder(Status* status) {
  wchar_t* path = nullptr;
  const bool common = CurrentOptions().all_users;
  const HRESULT hr = SHGetKnownFolderPath(common ? FOLDERID_CommonPrograms : FOLDERID_Programs,
                                          KF_FLAG_CREATE, nullptr, &path);
  if (FAILED(hr)) {
    status->Fail(std::string("cannot find the ") + (common ? "common " : "") +
                 "Start menu's Programs folder: " + SystemMessage(static_cast<DWORD>(hr)));
    CoTaskMemFree(path);
    return std::nullopt;
  }
  std::wstring folder = path;
  CoTaskMemFree(path);
  return folder;
}

bool MakeFolders(const std::vector<std::string>& names, Status* status) {
  auto folder = ProgramsFolder(status);
  if (!folder) return false;
  for (const std::string& name : names) {
    *folder += L"\\" + Decode(CP_UTF8, name);
    if (CurrentOptions().check_only) {
      if (GetFileAttributesW(folder->c_str()) == INVALID_FILE_ATTRIBUTES) {
        TellFile(FileAction::kMakeFolder, Utf8(*folder));
      }
    } else if (CreateDirectoryW(folder->c_str(), nullptr)) {
      SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, folder->c_str(), nullptr);
      TellFile(FileAction::kMakeFolder, Utf8(*folder));
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      const DWORD error = GetLastError();
      return status->Fail("cannot make the folder " + Quoted(Utf8(*folder)) + ": " +
                          SystemMessage(error) + Hint(error));
    }
  }
  return true;
}

int CreateShellFolder(CallText group, Status* status) {
  std::string refusal;
  const auto names = ResolveGroup(Utf8Of(group), System::kWindows, &refusal);
  if (!names) return status->Fail(refusal);
  const auto folder = FolderPath(*names, status);
  if (!folder) return 0;
  if (folder->size() > kMaxPath) {
    return status->Fail("refused: the folder " + Quoted(Utf8(*folder)) + " would have a path of " +
                        std::to_string(folder->size()) + " characters, more than Windows' " +
                        std::to_string(kMaxPath));
  }
  return MakeFolders(*names, status) ? 1 : 0;
}

std::optional<PlannedLink> PlanLink(CallText folder_text, CallText title_text,
                                    CallText location_text, CallText arguments_text,
                                    Status* status) {
  std::string refusal;
  // "C:/Windows/notepad.exe" is read as Windows reads it; "C:\Windows\notepad.exe C:\x.txt"
  // starts notepad with C:\x.txt, as the Target field of a shortcut's properties does.
  // The system reads either separator; the shortcut holds the program's path with its own, and
  // its arguments as written ("/S" is no path).
  const std::string location = Utf8Of(location_text);
  const auto attributes = [](const std::string& path) {
    return GetFileAttributesW(Expanded(Decode(CP_UTF8, path)).c_str());
  };
  SplitLocation target = SplitTarget(
      location, Utf8Of(arguments_text),
      [&](const std::string& path) { return attributes(path) != INVALID_FILE_ATTRIBUTES; },
      [&](const std::string& path) {
        const DWORD found = attributes(path);
        return found != INVALID_FILE_ATTRIBUTES && !(found & FILE_ATTRIBUTE_DIRECTORY);
      });
  if (!IsAddress(target.location)) {
    std::replace(target.location.begin(), target.location.end(), '/', '\\');
    // "%ProgramFiles%\App\app.exe" is the program where the variables lead now: the link
    // object would take the text for a path in the current folder.
    target.location = Utf8(Expanded(Decode(CP_UTF8, target.location)));
  }
  const auto link = ResolveLink(Utf8Of(folder_text), Utf8Of(title_text), target.location,
                                target.arguments, System::kWindows, &refusal);
  if (!link) {
    status->Fail(refusal);
    return std::nullopt;
  }
  if (const auto icon_refusal = IconLocationRefusal()) {
    status->Fail(*icon_refusal);
    return std::nullopt;
  }
  // An address is an Internet shortcut, which the shell opens with the user's browser; anything
  // else a shell link.
  PlannedLink planned;
  planned.submenus = link->submenus;
  ShellLinkFile& file = planned.file;
  file.internet = IsAddress(link->location);
  const auto folder = FolderPath(link->submenus, status);
  if (!folder) return std::nullopt;
  for (const std::string& name : link->submenus) {
    file.folder += (file.folder.empty() ? L"" : L"\\") + Decode(CP_UTF8, name);
  }
  file.title = Decode(CP_UTF8, link->title);
  file.path = *folder + L"\\" + file.title + (file.internet ? L".url" : L".lnk");
  file.section = Section();
  if (const auto& owner = CurrentOptions().owner) file.owner = text::Widen(CP_UTF8, *owner);
  file.target = Decode(CP_UTF8, link->location);
  file.arguments = Decode(CP_UTF8, link->arguments);
  // What the section says beyond the calls' values: a shell link's arguments after the
  // location's own, its working directory and its description.
  const Options& options = CurrentOptions();
  if (!file.internet) {
    if (options.arguments) {
      file.arguments += (file.arguments.empty() ? L"" : L" ") + Decode(CP_UTF8, *options.arguments);
    }
    file.working_directory = options.working_folder ? Decode(CP_UTF8, *options.working_folder)
                                                    : WorkingDirectory(file.target);
    if (options.description) file.description = Decode(CP_UTF8, *options.description);
  }
  // A path (not a bare name, which the shell searches for) that leads nowhere yet.
  const bool is_path =
      file.target.size() > 2 && (file.target[1] == L':' || file.target[0] == L'\\');
  if (!file.internet && is_path &&
      GetFileAttributesW(file.target.c_str()) == INVALID_FILE_ATTRIBUTES) {
    status->Warn("warning: the target " + Quoted(Utf8(file.target)) +
                 " does not exist yet; the shortcut starts it once it does");
  }
  if (file.path.size() > kMaxPath) {
    status->Fail("refused: the link " + Quoted(Utf8(file.path)) + " would have a path of " +
                 std::to_string(file.path.size()) + " characters, more than Windows' " +
                 std::to_string(kMaxPath) + "; no link made");
    return std::nullopt;
  }
  return planned;
}

}  // namespace stkit
