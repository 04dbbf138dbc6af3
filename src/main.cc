// Starts the program: the real platform, the main window, and its load handler.
#include "form1.h"
#include "platform/options.h"
#include "platform/system_platform.h"

int main(int argc, char** argv) {
  pindrel::SystemPlatform platform(argc, argv);
  if (const auto status = pindrel::AnswerOptions(platform)) return *status;
  pindrel::Form1 form(platform);
  form.Form_Load();
  return platform.ExitStatus();  // not reached: the load handler ends the process
}
