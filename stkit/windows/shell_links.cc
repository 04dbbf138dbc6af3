// Writing the toolkit's shell links and Internet shortcuts, and reading them back.
#include "stkit/windows/shell_links.h"

#include <intshcut.h>
#include <isguids.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <limits>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/windows/record_texts.h"
#include "stkit/windows/shell_link_record.h"
#include "text/windows_text.h"

namespace stkit {
namespace {

const std::wstring& WideMarker() {
  static const std::wstring marker = text::Widen(CP_UTF8, kMarker);
  return marker;
}

bool EndsWithIgnoringCase(const std::wstring& text, const wchar_t* end) {
  const std::size_t n = wcslen(end);
  return text.size() > n && _wcsicmp(text.c_str() + text.size() - n, end) == 0;
}

// What `recorded` says of `link`'s section and owner.
void Recorded(const RecordedLink& recorded, ShellLinkFile* link) {
  const UINT code_page = recorded.utf8 ? CP_UTF8 : CP_ACP;
  if (recorded.section) link->section = text::Widen(code_page, *recorded.section);
  if (recorded.owner) link->owner = text::Widen(CP_UTF8, *recorded.owner);
}

std::optional<ShellLinkFile> ReadInternetShortcut(ShellLinkFile link) {
  const auto read = ReadSmallFile(link.path, kLongestLinkFile);
  if (!read) return std::nullopt;
  const auto recorded = ReadInternetShortcutText(*read);
  if (!recorded) return std::nullopt;
  link.internet = true;
  if (recorded->url) link.target = text::Widen(CP_ACP, *recorded->url);
  Recorded(*recorded, &link);
  return link;
}

std::optional<ShellLinkFile> ReadShellLink(ShellLinkFile link) {
  const auto bytes = ReadSmallFile(link.path, kLongestLinkFile);
  if (!bytes) return std::nullopt;
  const auto record = RecordOf(*bytes);
  if (record) {
    const auto recorded = ReadShellLinkRecordText(*record);
    if (!recorded) return std::nullopt;
    Recorded(*recorded, &link);
  }
  ComPtr<IShellLinkW> shell_link;
  ComPtr<IPersistFile> file;
  wchar_t description[INFOTIPSIZE] = L"", target[MAX_PATH] = L"", arguments[INFOTIPSIZE] = L"",
          directory[MAX_PATH] = L"";
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              shell_link.void_out())) ||
      FAILED(shell_link->QueryInterface(IID_IPersistFile, file.void_out())) ||
      FAILED(file->Load(link.path.c_str(), STGM_READ))) {
    return std::nullopt;
  }
  if (!record && (FAILED(shell_link->GetDescription(description, INFOTIPSIZE)) ||
                  description != WideMarker())) {
    return std::nullopt;
  }
  if (FAILED(shell_link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) target[0] = L'\0';
  if (FAILED(shell_link->GetArguments(arguments, INFOTIPSIZE))) arguments[0] = L'\0';
  if (FAILED(shell_link->GetWorkingDirectory(directory, MAX_PATH))) directory[0] = L'\0';
  link.target = target;
  link.arguments = arguments;
  link.working_directory = directory;
  if (record && SUCCEEDED(shell_link->GetDescription(description, INFOTIPSIZE))) {
    link.description = description;
  }
  return link;
}

void FindIn(const std::wstring& directory, const std::wstring& folder,
            std::vector<ShellLinkFile>* found) {
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const std::wstring path = directory + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      FindIn(path, folder.empty() ? name : folder + L"\\" + name, found);
    } else if (auto link = ReadLinkFile(path, folder)) {
      found->push_back(std::move(*link));
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

}  // namespace

std::string Utf8(std::wstring_view text) { return text::Narrow(CP_UTF8, text); }

std::string SystemMessage(DWORD error) { return text::SystemMessage(error, CP_UTF8); }

std::wstring Decode(UINT code_page, std::string_view bytes) {
  return text::Widen(code_page, bytes);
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

// What lies at `path`; something that is not a plain file is refused (in `status`).
AtName LookAt(const std::wstring& path, Status* status) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return AtName::kNothing;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    status->Fail(LeftAloneLine(Utf8(path), " is not a plain file"));
    return AtName::kRefused;
  }
  return AtName::kPlainFile;
}

// The temporary file beside `path` that this process writes a new version of it to.
std::wstring TemporaryBeside(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\')) + L"\\.pindrel-" +
         std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

// False (in `status`) when the file at `path` is no link that the toolkit wrote.
bool MayReplace(const std::wstring& path, Status* status) {
  const AtName at = LookAt(path, status);
  if (at != AtName::kPlainFile) return at == AtName::kNothing;
  if (ReadLinkFile(path, L"")) return true;
  return status->Fail(NotOursLine(Utf8(path)));
}

// The icon `text` as a file and an index ("file,index"; the index 0 without one). An index that
// no int holds is out of range: `*out_of_range`, and the whole text is the file.
std::pair<std::wstring, int> SplitIcon(const std::wstring& text, bool* out_of_range) {
  *out_of_range = false;
  const std::size_t comma = text.rfind(L',');
  if (comma == std::wstring::npos || comma + 1 == text.size()) return {text, 0};
  const std::wstring number = text.substr(comma + 1);
  const bool digits = number.find_first_not_of(L"-0123456789") == std::wstring::npos &&
                      number.find(L'-', 1) == std::wstring::npos && number != L"-";
  if (!digits) return {text, 0};
  long long index = 0;
  for (const wchar_t c : number.substr(number[0] == L'-' ? 1 : 0)) {
    index = index * 10 + (c - L'0');
    if (index > 1LL << 31) break;
  }
  if (number[0] == L'-') index = -index;
  if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max()) {
    *out_of_range = true;
    return {text, 0};
  }
  return {text.substr(0, comma), static_cast<int>(index)};
}

// The icon that the options name, as a file and an index.
std::optional<std::pair<std::wstring, int>> IconLocation() {
  const auto& icon = CurrentOptions().icon;
  if (!icon) return std::nullopt;
  bool out_of_range = false;
  return SplitIcon(Decode(CP_UTF8, *icon), &out_of_range);
}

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
bool SaveFile(const std::wstring& path, const std::string& text, Status* status) {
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
  return status->Fail("cannot write the link " + Quoted(Utf8(path)) + ": " + SystemMessage(error) +
                      Hint(error));
}

// Writes the link so that it appears whole or not at all.
bool SaveLink(const ShellLinkFile& planned, Status* status) {
  const std::wstring& path = planned.path;
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.void_out());
  // A target that does not exist yet is a partial success (S_FALSE), not a failure.
  if (SUCCEEDED(hr)) hr = link->SetPath(planned.target.c_str());
  if (SUCCEEDED(hr) && !planned.arguments.empty())
    hr = link->SetArguments(planned.arguments.c_str());
  if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(planned.working_directory.c_str());
  if (SUCCEEDED(hr) && !planned.description.empty()) {
    hr = link->SetDescription(planned.description.c_str());
  }
  if (const auto icon = IconLocation(); SUCCEEDED(hr) && icon) {
    hr = link->SetIconLocation(icon->first.c_str(), icon->second);
  }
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
    return status->Fail("cannot write the link " + Quoted(Utf8(path)) + ": " +
                        SystemMessage(static_cast<DWORD>(hr)));
  }
  // The shell's file, with the toolkit's record added, goes whole into place.
  const auto saved = ReadSmallFile(temporary, kLongestLinkFile);
  const auto recorded = saved ? WithRecord(*saved, LinkRecord(Section())) : std::nullopt;
  if (replacing) DeleteFileW(temporary.c_str());
  if (!recorded) {
    if (!replacing) DeleteFileW(path.c_str());
    return status->Fail("cannot write the link " + Quoted(Utf8(path)) +
                        ": the shell wrote a file that is no shell link");
  }
  if (!SaveFile(path, *recorded, status)) {
    if (!replacing) DeleteFileW(path.c_str());
    return false;
  }
  SHChangeNotify(replacing ? SHCNE_UPDATEITEM : SHCNE_CREATE, SHCNF_PATHW, path.c_str(), nullptr);
  return true;
}

bool SaveInternetShortcut(const std::wstring& path, const std::wstring& url,
                          const std::string& text, Status* status) {
  const bool replacing = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!replacing) {
    // Without the object (a system that lacks it) the text alone makes the shortcut.
    ComPtr<IUniformResourceLocatorW> shortcut;
    ComPtr<IPersistFile> file;
    HRESULT hr = CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IUniformResourceLocatorW, shortcut.void_out());
    if (SUCCEEDED(hr)) hr = shortcut->SetURL(url.c_str(), 0);
    if (SUCCEEDED(hr)) hr = shortcut->QueryInterface(IID_IPersistFile, file.void_out());
    if (SUCCEEDED(hr)) file->Save(path.c_str(), TRUE);
  }
  if (!SaveFile(path, text, status)) {
    if (!replacing) DeleteFileW(path.c_str());
    return false;
  }
  SHChangeNotify(replacing ? SHCNE_UPDATEITEM : SHCNE_CREATE, SHCNF_PATHW, path.c_str(), nullptr);
  return true;
}

std::string LinkRecord(const std::optional<std::wstring>& section) {
  return ShellLinkRecordText(
      section ? std::optional(text::Narrow(CP_UTF8, *section)) : std::nullopt,
      CurrentOptions().owner);
}

std::optional<std::string> ReadSmallFile(const std::wstring& path, std::size_t limit) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes(limit + 1, '\0');
  DWORD got = 0;
  const bool read = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  if (!read || got > limit) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

std::string InternetShortcut(const std::wstring& url, const std::optional<std::wstring>& section) {
  std::string icon_lines;
  if (const auto icon = IconLocation()) {
    icon_lines = "IconFile=" + text::Narrow(CP_ACP, icon->first) +
                 "\r\nIconIndex=" + std::to_string(icon->second) + "\r\n";
  }
  return InternetShortcutText(
      text::Narrow(CP_ACP, url), icon_lines,
      section ? std::optional(text::Narrow(CP_UTF8, *section)) : std::nullopt,
      CurrentOptions().owner);
}

std::optional<ShellLinkFile> ReadLinkFile(const std::wstring& path, const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return std::nullopt;
  }
  ShellLinkFile link;
  link.path = path;
  link.folder = folder;
  const std::size_t name = path.find_last_of(L'\\') + 1;
  const std::size_t dot = path.find_last_of(L'.');
  link.title =
      path.substr(name, dot == std::wstring::npos || dot < name ? std::wstring::npos : dot - name);
  if (EndsWithIgnoringCase(path, L".url")) return ReadInternetShortcut(std::move(link));
  if (EndsWithIgnoringCase(path, L".lnk")) return ReadShellLink(std::move(link));
  return std::nullopt;
}

std::vector<ShellLinkFile> FindLinkFiles(const std::wstring& programs) {
  std::vector<ShellLinkFile> found;
  FindIn(programs, L"", &found);
  return found;
}

std::optional<std::string> IconLocationRefusal() {
  const auto& icon = CurrentOptions().icon;
  if (!icon) return std::nullopt;
  if (auto refusal = IconRefusal(*icon)) return refusal;
  bool out_of_range = false;
  SplitIcon(Decode(CP_UTF8, *icon), &out_of_range);
  if (!out_of_range) return std::nullopt;
  return "refused: the link icon " + Quoted(*icon) + " names an icon index of more than " +
         std::to_string(std::numeric_limits<int>::max()) + "; no link made";
}

}  // namespace stkit
