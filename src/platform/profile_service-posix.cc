// Where the system has no profile-string service, our settings reader answers.
#include "platform/profile_service.h"

namespace pindrel {

unsigned ProfileService::GetPrivateProfileStringA(const char* section, const char* key,
                                                  const char* default_value, char* buffer,
                                                  unsigned size, const char* file) {
  return reader_.GetProfileString(section, key, default_value, buffer, size, file);
}

void ProfileService::KeepOneVersion(const std::vector<std::string>& keys, unsigned size) {
  reader_.KeepFirstVersion(keys, size);
}

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file) {
  return ini::GetProfileString(section, key, default_value, buffer, size, file);
}

}  // namespace pindrel
