// The profile-string service that the probe asks: ours, or the system's.
#pragma once

/// GetPrivateProfileStringA with an empty default.
unsigned Lookup(const char* section, const char* key, char* buffer, unsigned size,
                const char* file);

extern const char kProbeSeparator;
