// Starts the program: the real platform, the main window, and its load handler.
#include "form1.h"
#include "manage.h"
#include "platform/options.h"
#include "platform/process.h"
#include "platform/report.h"
#include "platform/system_platform.h"

int main(int argc, char** argv) {
  pindrel::SystemPlatform platform(argc, argv);
  if (const auto status = pindrel::AnswerOptions(platform)) pindrel::EndProcess(*status);
  using Action = pindrel::SystemPlatform::Action;
  switch (platform.action()) {
    // Ended as the load handler ends a run: with the toolkit still loaded.
    case Action::kList:
      pindrel::EndProcess(pindrel::ListEntries(platform));
    case Action::kRemove:
      pindrel::EndProcess(pindrel::RemoveEntry(platform, platform.ArgumentText()));
    case Action::kCheck:
      pindrel::Print(L"settings: " + platform.SettingsFile() + L" [" + platform.ArgumentText() +
                     L"]");
      break;
    case Action::kMake:
      break;
  }
  pindrel::Form1 form(platform);
  form.Form_Load();
  return platform.ExitStatus();  // not reached: the load handler ends the process
}
