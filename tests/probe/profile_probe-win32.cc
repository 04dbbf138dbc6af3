// The probe's service on Windows: kernel32's own.
#include <windows.h>

#include "profile_probe.h"

const char kProbeSeparator = '\\';

unsigned Lookup(const char* section, const char* key, char* buffer, unsigned size,
                const char* file) {
  return GetPrivateProfileStringA(section, key, "", buffer, size, file);
}
