// The probe's service on POSIX systems: our own INI reader (which loads the user's locale itself).
#include "platform/private_profile.h"
#include "profile_probe.h"

const char kProbeSeparator = '/';

unsigned Lookup(const char* section, const char* key, char* buffer, unsigned size,
                const char* file) {
  return pindrel::GetPrivateProfileStringA(section, key, "", buffer, size, file);
}
