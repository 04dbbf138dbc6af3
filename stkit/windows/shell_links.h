// The toolkit's shell links and Internet shortcuts in a Start menu's Programs folder: COM for one
// call, writing a link whole, and reading back what a link records of the run that made it.
#pragma once

#include <windows.h>
// After windows.h:
#include <objbase.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stkit/common/status.h"

namespace stkit {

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

/// `text` as UTF-8; `bytes` of `code_page` as wide text; the system's text for `error`, in UTF-8.
std::string Utf8(std::wstring_view text);
std::wstring Decode(UINT code_page, std::string_view bytes);
std::string SystemMessage(DWORD error);

/// The section that the options name, as wide text.
std::optional<std::wstring> Section();

/// What to add to the line of a write that `error` stopped: with the options' all_users, that
/// every user's Start menu needs administrator rights.
std::string Hint(DWORD error);

enum class AtName { kNothing, kPlainFile, kRefused };

/// What lies at `path`; something that is not a plain file is refused (in `status`).
AtName LookAt(const std::wstring& path, Status* status);

/// The temporary file beside `path` that this process writes a new version of it to.
std::wstring TemporaryBeside(const std::wstring& path);

/// False (in `status`) when something lies at `path` that is no link the toolkit wrote.
bool MayReplace(const std::wstring& path, Status* status);

/// Why the icon that the options name cannot be a link's ("file,index" with an index that no int
/// holds, or a text no link can carry); nothing when it can.
std::optional<std::string> IconLocationRefusal();

/// Where a program started by `target` begins: the target's folder ("C:\" for a drive's root),
/// or for a bare name the folder where the search path finds it.
std::wstring WorkingDirectory(const std::wstring& target);

/// Writes `text` as the file `path` through a temporary file beside it; false (in `status`) when
/// it could not.
bool SaveFile(const std::wstring& path, const std::string& text, Status* status);

struct ShellLinkFile;
/// Writes the shell link `planned.path` to its target with its arguments, working directory and
/// description, carrying the toolkit's record for the options' section, whole or not at all, and
/// tells the shell; false (in `status`) when it could not. COM must be initialised.
bool SaveLink(const ShellLinkFile& planned, Status* status);

/// Writes the Internet shortcut `path` to `url` with the toolkit's text `text` (its address, icon
/// and record). A new one is saved first through the shell's Internet-shortcut object, as SaveLink
/// saves a link, so that those who watch the Start menu (Wine's menu builder among them, which
/// sees no shortcut written as text) are told of it. False (in `status`) when it cannot be
/// written.
bool SaveInternetShortcut(const std::wstring& path, const std::wstring& url,
                          const std::string& text, Status* status);

/// What a link of the toolkit's holds. A shell link carries the toolkit's mark and the section it
/// was made for in an extra data block of the toolkit's (shell_link_record.h), an Internet
/// shortcut in an INI section [pindrel]: the shell reads neither, and users see neither. A shell
/// link of an earlier toolkit, whose description is the mark, is the toolkit's too, made for no
/// recorded section.
struct ShellLinkFile {
  std::wstring path;                    // the file
  std::wstring folder;                  // below the Programs folder, names joined by '\'
  std::wstring title;                   // the file's name without its extension
  std::optional<std::wstring> section;  // none when it records none
  std::optional<std::wstring> owner;    // none when it records none
  std::wstring target, arguments, working_directory;  // an Internet shortcut's target: its URL
  std::wstring description;                           // a shell link's, as its maker gave it
  bool internet = false;
};

/// The record block's text for a shell link made for `section` (none: for no recorded section),
/// by the options' owner.
std::string LinkRecord(const std::optional<std::wstring>& section);

/// The bytes of the plain file at `path`, up to `limit`; nothing when it cannot be read or is
/// longer.
std::optional<std::string> ReadSmallFile(const std::wstring& path, std::size_t limit);

/// The largest shell link or Internet shortcut the toolkit reads.
inline constexpr std::size_t kLongestLinkFile = 1 << 20;

/// The text of an Internet shortcut to `url` made for `section` by the options' owner: its
/// address and icon in the ANSI code page, the record kept whole.
std::string InternetShortcut(const std::wstring& url, const std::optional<std::wstring>& section);

/// The link of the toolkit's at `path` (in `folder` below the Programs folder), when the file
/// there is one: a plain file that carries the toolkit's record. COM must be initialised.
std::optional<ShellLinkFile> ReadLinkFile(const std::wstring& path, const std::wstring& folder);

/// Every link of the toolkit's below `programs`, not entering folders that are links themselves
/// (reparse points). COM must be initialised.
std::vector<ShellLinkFile> FindLinkFiles(const std::wstring& programs);

}  // namespace stkit
