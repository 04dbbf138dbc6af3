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

#include "report.h"
#include "request.h"
#include "stkit432.h"
#include "text/ansi.h"
#include "text/windows_text.h"

namespace stkit {
namespace {

// The marker in a link's description.
const std::wstring& WideMarker() {
  static const std::wstring marker = charset::Widen(CP_UTF8, kMarker);
  return marker;
}

std::string Utf8(std::wstring_view text) { return charset::Narrow(CP_UTF8, text); }

std::string SystemMessage(DWORD error) { return charset::SystemMessage(error, CP_UTF8); }

std::wstring Decode(UINT code_page, std::string_view bytes) {
  return charset::Widen(code_page, bytes);
}

std::optional<std::wstring> ProgramsFolder() {
  wchar_t* path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Programs, KF_FLAG_CREATE, nullptr, &path);
  if (FAILED(hr)) {
    Report("cannot find the Start menu's Programs folder: " +
           SystemMessage(static_cast<DWORD>(hr)));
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
    if (CreateDirectoryW(folder->c_str(), nullptr)) {
      SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, folder->c_str(), nullptr);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      Report("cannot make the folder " + Quoted(Utf8(*folder)) + ": " +
             SystemMessage(GetLastError()));
      return false;
    }
  }
  return true;
}

// Holds COM for the length of one call.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return p_; }
  T** out() { return &p_; }
  void** void_out() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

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
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  wchar_t description[INFOTIPSIZE] = L"";
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.void_out())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.void_out())) ||
      FAILED(file->Load(path.c_str(), STGM_READ)) ||
      FAILED(link->GetDescription(description, INFOTIPSIZE)) ||
      std::wstring(description) != WideMarker()) {
    Report("left alone: " + Quoted(Utf8(path)) + " was not written by pindrel");
    return false;
  }
  return true;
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

// The text of an Internet shortcut to `url`, with the mark in a section of its own.
std::string InternetShortcut(const std::wstring& url) {
  return "[InternetShortcut]\r\nURL=" + charset::Narrow(CP_ACP, url) +
         "\r\n[pindrel]\r\nMark=" + kMarker + "\r\n";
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
  Report("cannot write the link " + Quoted(Utf8(path)) + ": " + SystemMessage(error));
  return false;
}

// False (reported) when the file at `path` is no Internet shortcut that the toolkit wrote.
bool MayReplaceInternetShortcut(const std::wstring& path) {
  const AtName at = LookAt(path);
  if (at != AtName::kPlainFile) return at == AtName::kNothing;
  std::string text(4096, '\0');
  DWORD got = 0;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) got = 0;
    CloseHandle(file);
  }
  text.resize(got);
  if (text.find(std::string("\n[pindrel]\r\nMark=") + kMarker + "\r\n") == std::string::npos) {
    Report("left alone: " + Quoted(Utf8(path)) + " was not written by pindrel");
    return false;
  }
  return true;
}

bool SaveLink(const std::wstring& path, const std::wstring& target, const std::wstring& arguments) {
  const std::wstring working_directory = WorkingDirectory(target);
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.void_out());
  // A target that does not exist yet is a partial success (S_FALSE), not a failure.
  if (SUCCEEDED(hr)) hr = link->SetPath(target.c_str());
  if (SUCCEEDED(hr)) hr = link->SetArguments(arguments.c_str());
  if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(working_directory.c_str());
  if (SUCCEEDED(hr)) hr = link->SetDescription(WideMarker().c_str());
  if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.void_out());
  // A new link is saved at its name: the shell then tells those who watch the Start menu (Wine's
  // menu builder among them) of that file, which they would miss under a temporary name. One that
  // replaces an older link goes through a temporary file, so that the old one stays whole until
  // the new one is.
  const bool replacing = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  const std::wstring temporary = replacing ? TemporaryBeside(path) : path;
  if (SUCCEEDED(hr)) hr = file->Save(temporary.c_str(), TRUE);
  if (FAILED(hr)) {
    DeleteFileW(temporary.c_str());
    Report("cannot write the link " + Quoted(Utf8(path)) + ": " +
           SystemMessage(static_cast<DWORD>(hr)));
    return false;
  }
  if (replacing && !MoveFileExW(temporary.c_str(), path.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    Report("cannot write the link " + Quoted(Utf8(path)) + ": " + SystemMessage(error));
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

int CreateShellLink(const char* folder_text, const char* title_text, const char* location_text,
                    const char* arguments_text) {
  std::string refusal;
  const auto link =
      ResolveLink(FromAnsi(folder_text), FromAnsi(title_text), FromAnsi(location_text),
                  FromAnsi(arguments_text), System::kWindows, &refusal);
  if (!link) {
    Report(refusal);
    return 0;
  }
  // An address is an Internet shortcut, which the shell opens with the user's browser; anything
  // else a shell link.
  const bool address = IsAddress(link->location);
  const ComScope com;
  const auto folder = FolderPath(link->submenus);
  if (!folder) return 0;
  const std::wstring path =
      *folder + L"\\" + Decode(CP_UTF8, link->title) + (address ? L".url" : L".lnk");
  if (path.size() > kMaxPath) {
    Report("refused: the link " + Quoted(Utf8(path)) + " would have a path of " +
           std::to_string(path.size()) + " characters, more than Windows' " +
           std::to_string(kMaxPath) + "; no link made");
    return 0;
  }
  if (!MakeFolders(link->submenus)) return 0;
  const std::wstring location = Decode(CP_UTF8, link->location);
  if (address) {
    return MayReplaceInternetShortcut(path) && SaveFile(path, InternetShortcut(location)) ? 1 : 0;
  }
  return MayReplace(path) && SaveLink(path, location, Decode(CP_UTF8, link->arguments)) ? 1 : 0;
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
}
