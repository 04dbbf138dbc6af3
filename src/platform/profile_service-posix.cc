// Where the system has no profile-string service, our settings reader answers.
#include "ini/profile_string.h"
#include "platform/profile_service.h"

namespace pindrel {

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file) {
  return ini::GetProfileString(section, key, default_value, buffer, size, file);
}

void KeepOneVersion(const std::vector<std::string>& keys, unsigned size) {
  ini::KeepFirstVersion(keys, size);
}

}  // namespace pindrel
