// The profile-string service on Windows: kernel32's own.
#include <windows.h>

#include "platform/private_profile.h"

namespace pindrel {

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file) {
  return ::GetPrivateProfileStringA(section, key, default_value, buffer, size, file);
}

void KeepOneVersion(const std::vector<std::string>&, unsigned) {}

}  // namespace pindrel
