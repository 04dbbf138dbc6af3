// The toolkit's two calls on Windows: program groups are folders of the user's Start menu Programs
// folder, and shell links are .lnk files in them, written by the shell's own link object.
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "report.h"
#include "request.h"
#include "shell_link_record.h"
#include "shell_links-win32.h"
#include "stkit432.h"
#include "text/ansi.h"
#include "text/windows_text.h"

namespace stkit {
namespace {

std::string Utf8(std::wstring_view text) { return charset::Narrow(CP_UTF8, text); }

std::string SystemMessage(DWORD error) { return charset::SystemMessage(error, CP_UTF8); }

std::wstring Decode(UINT code_page, std::string_view bytes) {
  return charset::Widen(code_page, bytes);
}

// The section that the options name, as wide text.
std::optional<std::wstring> Section() {
  const auto& section = CurrentOptions().section;
  if (!section) return std::nullopt;
  return Decode(CP_UTF8, *section);
}

// What to add to the line of a write that `error` stopped.
std::string Hint(DWORD error) {
  return error == ERROR_ACCESS_DENIED && CurrentOptions().all_users
             ? "; every user's Start menu needs administrator rights (run as administrator)"
             : "";
}

// The user's Programs folder, or with the options' all_users the common one of every user.
std::optional<std::wstring> ProgramsFolder() {
  wchar_t* path = nullptr;
  const bool common = CurrentOptions().all_users;
  const HRESULT hr = SHGetKnownFolderPath(common ? FOLDERID_CommonPrograms : FOLDERID_Programs,
                                          KF_FLAG_CREATE, nullptr, &path);
  if (FAILED(hr)) {
    Report(std::string("cannot find the ") + (common ? "common " : "") +
           "Start menu's Programs folder: " + SystemMessage(static_cast<DWORD>(hr)));
    CoTaskMemFree(path);
    return std::nullopt;
  }
  std::wstring folder = path;
  CoTaskMemFree(path);
  return folder;
}

// The longest path that Explorer and most programs open.
constexpr std::size_t kMaxPath = MAX_PATH - 1;

// The folder of `names` below the Programs folder.
std::optional<std::wstring> FolderPath(const std::vector<std::string>& names) {
  auto folder = ProgramsFolder();
  if (!folder) return std::nullopt;
  for (const std::string& name : names) *folder += L"\\" + Decode(CP_UTF8, name);
  return folder;
}

// Makes the folders of `names` below the Programs folder.
bool MakeFolders(const std::vector<std::string>& names) {
  auto folder = ProgramsFolder();
  if (!folder) return false;
  for (const std::string& name : names) {
    *folder += L"\\" + Decode(CP_UTF8, name);
    if (CurrentOptions().check_only) {
      if (GetFileAttributesW(folder->c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::string line = "would make the folder: " + Utf8(*folder);
        if (FirstTimeSaid(line)) Tell(line);
      }
    } else if (CreateDirectoryW(folder->c_str(), nullptr)) {
      SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, folder->c_str(), nullptr);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      const DWORD error = GetLastError();
      Report("cannot make the folder " + Quoted(Utf8(*folder)) + ": " + SystemMessage(error) +
             Hint(error));
      return false;
    }
  }
  return true;
}

enum class AtName { kNothing, kPlainFile, kRefused };

// What lies at `path`; something that is not a plain file is refused (reported).
AtName LookAt(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return AtName::kNothing;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    Report("left alone: " + Quoted(Utf8(path)) + " is not a plain file");
    return AtName::kRefused;
  }
  return AtName::kPlainFile;
}

// The temporary file beside `path` that this process writes a new version of it to.
std::wstring TemporaryBeside(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\')) + L"\\.pindrel-" +
         std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

// False (reported) when the file at `path` is no link that the toolkit wrote.
bool MayReplace(const std::wstring& path) {
  const AtName at = LookAt(path);
  if (at != AtName::kPlainFile) return at == AtName::kNothing;
  if (ReadLinkFile(path, L"")) return true;
  Report("left alone: " + Quoted(Utf8(path)) + " was not written by pindrel");
  return false;
}

// Writes the link through a temporary file beside it, so that it appears whole or not at all.
// Where a program started by `target` begins: the target's folder ("C:\\" for a drive's root), or
// for a bare name the folder where the search path finds it.
std::wstring WorkingDirectory(const std::wstring& target) {
  std::wstring found(MAX_PATH, L'\0');
  std::wstring path = target;
  if (target.find_first_of(L"\\/:") == std::wstring::npos) {
    const DWORD n = SearchPathW(nullptr, target.c_str(), L".exe", MAX_PATH, found.data(), nullptr);
    if (n > 0 && n < MAX_PATH) path = found.substr(0, n);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L"";
  std::wstring folder = path.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L"\\";
  return folder;
}

// Writes `text` as the file `path` through a temporary file beside it.
bool SaveFile(const std::wstring& path, const std::string& text) {
  const std::wstring temporary = TemporaryBeside(path);
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  bool ok = file != INVALID_HANDLE_VALUE &&
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size() && FlushFileBuffers(file);
  DWORD error = ok ? 0 : GetLastError();
  if (file != INVALID_HANDLE_VALUE && !CloseHandle(file) && ok) ok = false, error = GetLastError();
  if (ok && !MoveFileExW(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    error = GetLastError();
  }
  if (ok) return true;
  DeleteFileW(temporary.c_str());
  Report("cannot write the link " + Quoted(Utf8(path)) + ": " + SystemMessage(error) + Hint(error));
  return false;
}

bool SaveLink(const std::wstring& path, const std::wstring& target, const std::wstring& arguments) {
  const std::wstring working_directory = WorkingDirectory(target);
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.void_out());
  // A target that does not exist yet is a partial success (S_FALSE), not a failure.
  if (SUCCEEDED(hr)) hr = link->SetPath(target.c_str());
  if (SUCCEEDED(hr) && !arguments.empty()) hr = link->SetArguments(arguments.c_str());
  if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(working_directory.c_str());
  if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.void_out());
  // A new link is saved at its name: the shell then tells those who watch the Start menu (Wine's
  // menu builder among them) of that file, which they would miss under a temporary name. One that
  // replaces an older link is saved to a temporary file, so that the old one stays whole until
  // the new one is. Either way the file with the toolkit's record then replaces it whole.
  const bool replacing = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  const std::wstring temporary = replacing ? TemporaryBeside(path) : path;
  if (SUCCEEDED(hr)) hr = file->Save(temporary.c_str(), TRUE);
  if (FAILED(hr)) {
    DeleteFileW(temporary.c_str());
    Report("cannot write the link " + Quoted(Utf8(path)) + ": " +
           SystemMessage(static_cast<DWORD>(hr)));
    return false;
  }
  // The shell's file, with the toolkit's record added, goes whole into place.
  const auto saved = ReadSmallFile(temporary, kLongestLinkFile);
  const auto recorded = saved ? WithRecord(*saved, LinkRecord(Section())) : std::nullopt;
  if (replacing) DeleteFileW(temporary.c_str());
  if (!recorded) {
    if (!replacing) DeleteFileW(path.c_str());
    Report("cannot write the link " + Quoted(Utf8(path)) +
           ": the shell wrote a file that is no shell link");
    return false;
  }
  if (!SaveFile(path, *recorded)) {
    if (!replacing) DeleteFileW(path.c_str());
    return false;
  }
  SHChangeNotify(replacing ? SHCNE_UPDATEITEM : SHCNE_CREATE, SHCNF_PATHW, path.c_str(), nullptr);
  return true;
}

// `text` (ANSI) as UTF-8.
std::string FromAnsi(const char* text) { return charset::AnsiToUtf8(text ? text : ""); }

int CreateShellFolder(const char* group) {
  std::string refusal;
  const auto names = ResolveGroup(FromAnsi(group), System::kWindows, &refusal);
  if (!names) {
    Report(refusal);
    return 0;
  }
  const auto folder = FolderPath(*names);
  if (!folder) return 0;
  if (folder->size() > kMaxPath) {
    Report("refused: the folder " + Quoted(Utf8(*folder)) + " would have a path of " +
           std::to_string(folder->size()) + " characters, more than Windows' " +
           std::to_string(kMaxPath));
    return 0;
  }
  return MakeFolders(*names) ? 1 : 0;
}

// A link as CreateShellLink makes it: its file, its folders, and what the file holds.
struct PlannedLink {
  std::vector<std::string> submenus;
  ShellLinkFile file;
};

// The link `title` in `folder`; nothing (reported) when it cannot be made. COM must be initialised.
std::optional<PlannedLink> PlanLink(const char* folder_text, const char* title_text,
                                    const char* location_text, const char* arguments_text) {
  std::string refusal;
  const auto link =
      ResolveLink(FromAnsi(folder_text), FromAnsi(title_text), FromAnsi(location_text),
                  FromAnsi(arguments_text), System::kWindows, &refusal);
  if (!link) {
    Report(refusal);
    return std::nullopt;
  }
  // An address is an Internet shortcut, which the shell opens with the user's browser; anything
  // else a shell link.
  PlannedLink planned;
  planned.submenus = link->submenus;
  ShellLinkFile& file = planned.file;
  file.internet = IsAddress(link->location);
  const auto folder = FolderPath(link->submenus);
  if (!folder) return std::nullopt;
  for (const std::string& name : link->submenus) {
    file.folder += (file.folder.empty() ? L"" : L"\\") + Decode(CP_UTF8, name);
  }
  file.title = Decode(CP_UTF8, link->title);
  file.path = *folder + L"\\" + file.title + (file.internet ? L".url" : L".lnk");
  file.section = Section();
  file.target = Decode(CP_UTF8, link->location);
  file.arguments = Decode(CP_UTF8, link->arguments);
  if (!file.internet) file.working_directory = WorkingDirectory(file.target);
  if (file.path.size() > kMaxPath) {
    Report("refused: the link " + Quoted(Utf8(file.path)) + " would have a path of " +
           std::to_string(file.path.size()) + " characters, more than Windows' " +
           std::to_string(kMaxPath) + "; no link made");
    return std::nullopt;
  }
  return planned;
}

bool SameSection(const std::optional<std::wstring>& a, const std::optional<std::wstring>& b) {
  return a.has_value() == b.has_value() && (!a || _wcsicmp(a->c_str(), b->c_str()) == 0);
}

// True when `found` holds what saving `planned` would write.
bool SameLink(const ShellLinkFile& found, const ShellLinkFile& planned) {
  if (found.internet != planned.internet || !SameSection(found.section, planned.section)) {
    return false;
  }
  if (planned.internet) return found.target == planned.target;
  // The link object keeps a target as it resolves it: compare with what it keeps of ours.
  ComPtr<IShellLinkW> link;
  wchar_t target[MAX_PATH] = L"";
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.void_out())) ||
      FAILED(link->SetPath(planned.target.c_str())) ||
      FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) {
    return false;
  }
  return _wcsicmp(found.target.c_str(), target) == 0 && found.arguments == planned.arguments &&
         _wcsicmp(found.working_directory.c_str(), planned.working_directory.c_str()) == 0;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The links recorded for `section`, or when it records none of them, the link of no recorded
// section at `path` (either extension).
std::vector<ShellLinkFile> SectionLinks(const std::wstring& programs,
                                        const std::optional<std::wstring>& section,
                                        const std::wstring& path) {
  std::vector<ShellLinkFile> found;
  const std::wstring stem = path.substr(0, path.find_last_of(L'.'));
  for (ShellLinkFile& link : FindLinkFiles(programs)) {
    const bool at_path =
        !path.empty() && SamePath(link.path.substr(0, link.path.find_last_of(L'.')), stem);
    if (link.section ? section && SameSection(link.section, section) : at_path) {
      found.push_back(std::move(link));
    }
  }
  return found;
}

// True when `folder` is one of the shell's own folders inside a Programs folder, which stay even
// when empty.
bool IsShellFolder(const std::wstring& folder) {
  for (const KNOWNFOLDERID& id :
       {FOLDERID_Startup, FOLDERID_CommonStartup, FOLDERID_AdminTools, FOLDERID_CommonAdminTools}) {
    wchar_t* path = nullptr;
    const bool same = SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) &&
                      _wcsicmp(path, folder.c_str()) == 0;
    CoTaskMemFree(path);
    if (same) return true;
  }
  return false;
}

// Removes the toolkit's link `link` and then each of its folders that it leaves empty, up to the
// Programs folder; false (reported) when it could not.
bool RemoveLinkFile(const ShellLinkFile& link, const std::wstring& programs) {
  if (!ReadLinkFile(link.path, link.folder)) {
    Report("left alone: " + Quoted(Utf8(link.path)) + " was not written by pindrel");
    return false;
  }
  if (!DeleteFileW(link.path.c_str())) {
    const DWORD error = GetLastError();
    Report("cannot remove the link " + Quoted(Utf8(link.path)) + ": " + SystemMessage(error) +
           Hint(error));
    return false;
  }
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, link.path.c_str(), nullptr);
  std::wstring folder = link.path.substr(0, link.path.find_last_of(L'\\'));
  while (folder.size() > programs.size() && !IsShellFolder(folder) &&
         RemoveDirectoryW(folder.c_str())) {
    SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHW, folder.c_str(), nullptr);
    folder.resize(folder.find_last_of(L'\\'));
  }
  return true;
}

int CreateShellLink(const char* folder_text, const char* title_text, const char* location_text,
                    const char* arguments_text) {
  const ComScope com;
  const auto planned = PlanLink(folder_text, title_text, location_text, arguments_text);
  if (!planned) return 0;
  const ShellLinkFile& link = planned->file;
  if (!MakeFolders(planned->submenus)) return 0;
  if (!MayReplace(link.path)) return 0;
  if (CurrentOptions().check_only) {
    const auto found = ReadLinkFile(link.path, link.folder);
    Tell((found && SameLink(*found, link) ? "unchanged: "
          : found                         ? "would replace: "
                                          : "would write: ") +
         Utf8(link.path));
    Tell(link.internet ? "would open: " + Utf8(link.target)
                       : "would run: \"" + Utf8(link.target) + "\"" +
                             (link.arguments.empty() ? "" : " " + Utf8(link.arguments)) + " in \"" +
                             Utf8(link.working_directory) + "\"");
  } else if (!(link.internet ? SaveFile(link.path, InternetShortcut(link.target, link.section))
                             : SaveLink(link.path, link.target, link.arguments))) {
    return 0;
  }
  // The section's earlier link, of another title or folder, goes once the new one is in place.
  if (!link.section) return 1;
  const auto programs = ProgramsFolder();
  if (!programs) return 0;
  for (const ShellLinkFile& old : SectionLinks(*programs, link.section, L"")) {
    if (SamePath(old.path, link.path)) continue;
    if (CurrentOptions().check_only) {
      Tell("would remove: " + Utf8(old.path));
    } else if (!RemoveLinkFile(old, *programs)) {
      return 0;
    }
  }
  return 1;
}

int LinkState(const char* folder, const char* title, const char* location, const char* arguments) {
  const ComScope com;
  const MutedReports muted;
  const auto programs = ProgramsFolder();
  if (!programs) return 0;
  const auto planned = PlanLink(folder, title, location, arguments);
  const auto found = SectionLinks(*programs, Section(), planned ? planned->file.path : L"");
  if (found.empty()) return 0;
  if (!planned || found.size() > 1 || !SamePath(found[0].path, planned->file.path) ||
      !SameLink(found[0], planned->file)) {
    return 2;
  }
  return 1;
}

int RemoveLink(const char* folder, const char* title) {
  const ComScope com;
  const auto programs = ProgramsFolder();
  if (!programs) return -1;
  std::wstring path;
  if (folder && title) {
    const MutedReports muted;  // any location makes the same name but for its extension
    if (const auto planned = PlanLink(folder, title, "C:\\", "")) path = planned->file.path;
  }
  const auto found = SectionLinks(*programs, Section(), path);
  if (found.empty()) {
    Report("nothing to remove: no link of pindrel's for the section " +
           Quoted(CurrentOptions().section.value_or("")) + " in " + Quoted(Utf8(*programs)));
    return 0;
  }
  int removed = 0;
  for (const ShellLinkFile& link : found) {
    if (!RemoveLinkFile(link, *programs)) return -1;
    ++removed;
  }
  return removed;
}

int ListLinks(StkitLinkVisitor visit, void* context) {
  const ComScope com;
  const auto programs = ProgramsFolder();
  if (!programs) return -1;
  const auto links = FindLinkFiles(*programs);
  const auto ansi = [](const std::wstring& text) { return charset::Narrow(CP_ACP, text); };
  for (const ShellLinkFile& link : links) {
    visit(context, ansi(link.section.value_or(L"")).c_str(), ansi(link.folder).c_str(),
          ansi(link.title).c_str(), ansi(link.target).c_str(), ansi(link.path).c_str());
  }
  return static_cast<int>(links.size());
}

}  // namespace
}  // namespace stkit

extern "C" {

__declspec(dllexport) int fCreateShellFolder(const char* group) {
  return stkit::CreateShellFolder(group);
}

__declspec(dllexport) int fCreateShellLink(const char* folder, const char* title,
                                           const char* location, const char* arguments) {
  return stkit::CreateShellLink(folder, title, location, arguments);
}

__declspec(dllexport) void stkitSetOptions(int options, const char* section) {
  stkit::SetCurrentOptions(options, section);
}

__declspec(dllexport) int stkitLinkState(const char* folder, const char* title,
                                         const char* location, const char* arguments) {
  return stkit::LinkState(folder, title, location, arguments);
}

__declspec(dllexport) int stkitRemoveLink(const char* folder, const char* title) {
  return stkit::RemoveLink(folder, title);
}

__declspec(dllexport) int stkitListLinks(StkitLinkVisitor visit, void* context) {
  return stkit::ListLinks(visit, context);
}
}
