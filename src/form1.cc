// One run of the program, from the command line to the end of the process.
#include "form1.h"

#include "settings.h"

namespace pindrel {

void Form1::Form_Load() {
  if (platform_.ArgumentText().empty()) {
    platform_.EndProcess();
    return;
  }
  ReadIni(platform_.ArgumentText());
  CreateShellGroup(strFolder);
  // CreateShellGroup has already used the bare name, so the prefix must not go on any earlier.
  // With "folder" read as Tools, the group is Tools and the link goes to ..\..\Start
  // Menu\Programs\Tools. With it empty, no group is made, yet a link is still asked for in
  // Programs itself.
  strFolder = kLinkFolderPrefix + strFolder;
  platform_.fCreateShellLink(strFolder, strTitel, strLocatie, L"");
  platform_.EndProcess();
}

void Form1::ReadIni(const std::wstring& section) {
  const std::wstring file = platform_.ExecutableDirectory() + kPathSeparator + kSettingsFileName;
  const struct {
    const wchar_t* key;
    std::wstring* field;
  } keys[] = {{kTitleKey, &strTitel}, {kLocationKey, &strLocatie}, {kGroupKey, &strFolder}};
  for (const auto& [key, field] : keys) {
    std::wstring buffer(kValueBufferSize, L'\0');
    // Zero means an empty value as well as a missing one, since the default is empty.
    if (platform_.GetPrivateProfileStringA(section, key, L"", buffer, kValueBufferSize, file) !=
        0) {
      *field = buffer.substr(0, buffer.find(L'\0'));
    } else {
      platform_.ShowMessage(L"not found");
    }
  }
}

void Form1::CreateShellGroup(std::wstring strFolderName) {
  if (!strFolderName.empty()) platform_.fCreateShellFolder(strFolderName);
}

}  // namespace pindrel
