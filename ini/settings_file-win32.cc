// Settings files opened with Windows calls.
#include <windows.h>

#include "ini/settings_file.h"
#include "text/utf8.h"
#include "text/windows_text.h"

namespace ini {

std::string SettingsPath(std::wstring_view path) { return text::EncodeUtf8(path); }

KeptFile::~KeptFile() = default;  // holds nothing here

SettingsFile::SettingsFile(const std::string& path, KeptFile* /*kept*/) {
  const std::wstring wide = text::DecodeUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    access_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Access::kNoFile
                                                                             : Access::kUnreadable;
    why_ = text::SystemMessage(error, CP_ACP);
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    access_ = Access::kNotPlainFile;
    return;
  }
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    access_ = Access::kUnreadable;
    why_ = text::SystemMessage(GetLastError(), CP_ACP);
    return;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
    access_ = Access::kNotPlainFile;
    CloseHandle(file);
    return;
  }
  access_ = Access::kOk;
  handle_ = file;
  const auto size = static_cast<long long>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  identity_ = {info.dwVolumeSerialNumber,
               static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
               size,
               static_cast<long long>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                   info.ftLastWriteTime.dwLowDateTime,
               0};
  left_ = size;
}

SettingsFile::~SettingsFile() {
  if (handle_) CloseHandle(handle_);
}

std::string_view SettingsFile::Read(char* buffer, std::size_t size) {
  if (!handle_ || left_ <= 0) return {};
  // Bytes appended after opening are never read: with 10 left, a 4096-byte request becomes 10.
  if (static_cast<long long>(size) > left_) size = static_cast<std::size_t>(left_);
  DWORD n = 0;
  if (!ReadFile(handle_, buffer, static_cast<DWORD>(size), &n, nullptr)) failed_ = true;
  // Zero bytes without an error means the file has shrunk; the text then ends early and failed()
  // stays false.
  if (n == 0) return {};
  left_ -= n;
  return std::string_view(buffer, n);
}

}  // namespace ini
