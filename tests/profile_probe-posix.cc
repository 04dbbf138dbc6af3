// The probe's service on POSIX systems: our own INI reader.
#include <clocale>

#include "platform/private_profile.h"
#include "profile_probe.h"

const char kProbeSeparator = '/';

unsigned Lookup(const char* section, const char* key, char* buffer, unsigned size,
                const char* file) {
  static const bool locale_set = std::setlocale(LC_CTYPE, "") != nullptr;
  (void)locale_set;
  return pindrel::GetPrivateProfileStringA(section, key, "", buffer, size, file);
}
