// What the program reads from its settings: the file's name, the keys of a section and how much
// of a value a lookup takes.
#pragma once

namespace pindrel {

/// The settings file's name, beside the executable.
inline constexpr wchar_t kSettingsFileName[] = L"pindrel.ini";

/// The buffer a lookup places a value in: at most 254 bytes and the NUL.
inline constexpr unsigned kValueBufferSize = 255;

/// The keys of a section: the link's title, its location, its group; and the optional ones, each
/// read only when present: its icon, a description, search keywords, arguments after the
/// location's own, the folder it starts in, and whether it runs in a terminal.
inline constexpr wchar_t kTitleKey[] = L"titel";
inline constexpr wchar_t kLocationKey[] = L"locatie";
inline constexpr wchar_t kGroupKey[] = L"folder";
inline constexpr wchar_t kIconKey[] = L"icoon";
inline constexpr wchar_t kDescriptionKey[] = L"omschrijving";
inline constexpr wchar_t kKeywordsKey[] = L"trefwoorden";
inline constexpr wchar_t kArgumentsKey[] = L"argumenten";
inline constexpr wchar_t kWorkingFolderKey[] = L"werkmap";
inline constexpr wchar_t kTerminalKey[] = L"terminal";

/// Every key a run reads, in that order.
inline constexpr const wchar_t* kSectionKeys[] = {kTitleKey,     kLocationKey,      kGroupKey,
                                                  kIconKey,      kDescriptionKey,   kKeywordsKey,
                                                  kArgumentsKey, kWorkingFolderKey, kTerminalKey};

}  // namespace pindrel
