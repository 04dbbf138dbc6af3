// The probe's service on POSIX systems: our own INI reader, in the user's locale as the program
// has it loaded.
#include "platform/locale.h"
#include "platform/profile_service.h"
#include "profile_probe.h"

const char kProbeSeparator = '/';

unsigned Lookup(const char* section, const char* key, char* buffer, unsigned size,
                const char* file) {
  static const bool loader = (pindrel::LoadUserLocaleWhenNeeded(), true);
  (void)loader;
  return pindrel::GetPrivateProfileStringA(section, key, "", buffer, size, file);
}
