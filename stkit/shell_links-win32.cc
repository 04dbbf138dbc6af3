// Reading back the toolkit's shell links and Internet shortcuts.
#include "shell_links-win32.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "request.h"
#include "shell_link_record.h"
#include "text/windows_text.h"

namespace stkit {
namespace {

// Writes and reads back the marker that tells the toolkit's own shortcuts from others.
// LinkRecord() and InternetShortcut() build the marked texts; FindLinkFiles() walks a directory
// tree and passes the files it meets to ReadLinkFile(), which picks the .url or .lnk reader by
// extension. Both readers fill in the ShellLinkFile begun there, and give nothing for a file that
// is unreadable or lacks the marker. The .lnk reader uses COM, which must already be initialized
// on the calling thread.
const std::wstring& WideMarker() {
  static const std::wstring marker = charset::Widen(CP_UTF8, kMarker);
  return marker;
}

bool EndsWithIgnoringCase(const std::wstring& text, const wchar_t* end) {
  const std::size_t n = wcslen(end);
  return text.size() > n && _wcsicmp(text.c_str() + text.size() - n, end) == 0;
}

// The value of `key` in the lines of `text` ("KEY=value\r\n"), from `from` on.
std::optional<std::string> LineValue(const std::string& text, const std::string& key,
                                     std::size_t from) {
  std::size_t at = text.find("\n" + key + "=", from);
  if (at == std::string::npos) return std::nullopt;
  // The match starts at the line feed, so the value begins after that, the key and '=': 5
  // characters on for "URL".
  at += key.size() + 2;
  const std::size_t end = text.find_first_of("\r\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::optional<ShellLinkFile> ReadInternetShortcut(ShellLinkFile link) {
  const auto read = ReadSmallFile(link.path, kLongestLinkFile);
  if (!read) return std::nullopt;
  const std::string& text = *read;
  // The mark must directly follow its section header. The position also bounds the search for
  // Section below, so a line of that name in an earlier section is not taken.
  const std::size_t own = text.find("\n[pindrel]\r\nMark=" + std::string(kMarker) + "\r\n");
  if (own == std::string::npos) return std::nullopt;
  link.internet = true;
  // The added line feed lets a key on the very first line match.
  if (const auto url = LineValue("\n" + text, "URL", 0)) {
    link.target = charset::Widen(CP_ACP, *url);
  }
  if (const auto section = LineValue(text, "Section", own)) {
    link.section = charset::Widen(CP_ACP, *section);
  }
  return link;
}

std::optional<ShellLinkFile> ReadShellLink(ShellLinkFile link) {
  const auto bytes = ReadSmallFile(link.path, kLongestLinkFile);
  if (!bytes) return std::nullopt;
  const auto record = RecordOf(*bytes);
  // A record, when present, decides alone: if it does not open with the marker line, the file is
  // refused whatever its description says. Only a file without one is judged by its description,
  // further down.
  if (record) {
    if (record->rfind(std::string(kMarker) + "\n", 0) != 0) return std::nullopt;
    if (const auto section = LineValue("\n" + *record, "Section", 0)) {
      link.section = charset::Widen(CP_UTF8, *section);
    }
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
  // A field that cannot be read is left empty instead of failing the whole link. SLGP_RAWPATH
  // keeps environment variables in the target unexpanded.
  if (FAILED(shell_link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) target[0] = L'\0';
  if (FAILED(shell_link->GetArguments(arguments, INFOTIPSIZE))) arguments[0] = L'\0';
  if (FAILED(shell_link->GetWorkingDirectory(directory, MAX_PATH))) directory[0] = L'\0';
  link.target = target;
  link.arguments = arguments;
  link.working_directory = directory;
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
    // Junctions and symbolic links are passed over, so the recursion cannot run in circles through
    // them.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const std::wstring path = directory + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The folder is relative to the starting directory: empty at the top, then "Games", then
      // "Games\Old".
      FindIn(path, folder.empty() ? name : folder + L"\\" + name, found);
    } else if (auto link = ReadLinkFile(path, folder)) {
      found->push_back(std::move(*link));
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

}  // namespace

std::string LinkRecord(const std::optional<std::wstring>& section) {
  std::string record = std::string(kMarker) + "\n";
  // No section writes no line and reads back as unset, while an empty one writes "Section=" and
  // reads back as empty text.
  if (section) record += "Section=" + charset::Narrow(CP_UTF8, *section) + "\n";
  return record;
}

std::optional<std::string> ReadSmallFile(const std::wstring& path, std::size_t limit) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // The one extra byte reveals a file over the limit: with a limit of 100, reading 101 bytes means
  // it is too long, and it is refused rather than cut.
  std::string bytes(limit + 1, '\0');
  DWORD got = 0;
  const bool read = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  if (!read || got > limit) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// ReadInternetShortcut() searches for the section header and Mark line exactly as written here,
// line ends included, so both must change together.
std::string InternetShortcut(const std::wstring& url, const std::optional<std::wstring>& section) {
  std::string text = "[InternetShortcut]\r\nURL=" + charset::Narrow(CP_ACP, url) +
                     "\r\n[pindrel]\r\nMark=" + kMarker + "\r\n";
  if (section) text += "Section=" + charset::Narrow(CP_ACP, *section) + "\r\n";
  return text;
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
  // The title is the file name up to its last dot: "C:\Menu\Edit 1.2.lnk" gives "Edit 1.2". A dot
  // before the name belongs to a directory and is ignored.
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

}  // namespace stkit
