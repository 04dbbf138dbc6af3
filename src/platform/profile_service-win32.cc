// The profile-string service on Windows: kernel32's own.
#include <windows.h>

#include "platform/profile_service.h"

namespace pindrel {

unsigned ProfileService::GetPrivateProfileStringA(const char* section, const char* key,
                                                  const char* default_value, char* buffer,
                                                  unsigned size, const char* file) {
  // kernel32 takes a relative name from the Windows folder; the program's other readers, and its
  // users, from the current folder.
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(file, MAX_PATH, full, nullptr);
  if (length > 0 && length < MAX_PATH) file = full;
  return ::GetPrivateProfileStringA(section, key, default_value, buffer, size, file);
}

void ProfileService::KeepOneVersion(const std::vector<std::string>&, unsigned) {}

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file) {
  return ProfileService().GetPrivateProfileStringA(section, key, default_value, buffer, size, file);
}

}  // namespace pindrel
