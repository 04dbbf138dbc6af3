// Starts the command line that follows its own name as a service, or a task that runs whether its
// user is logged on or not, starts a program: in a window station of its own, which has no display
// (nobody can see a box there), with no console and no standard handles. Waits for it and ends
// with its status; 255 when it cannot be started.
#include <windows.h>

#include <string>

int main() {
  // The command line past this program's own name, quoted or not.
  std::wstring line = GetCommandLineW();
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring::npos ? line.size() : at + 1;
  } else {
    at = line.find_first_of(L" \t");
    if (at == std::wstring::npos) at = line.size();
  }
  const std::size_t rest = line.find_first_not_of(L" \t", at);
  line.erase(0, rest == std::wstring::npos ? line.size() : rest);
  const HWINSTA station = CreateWindowStationW(L"pindrel-hidden", 0, WINSTA_ALL_ACCESS, nullptr);
  if (!station) return 255;
  const HWINSTA ours = GetProcessWindowStation();
  if (!SetProcessWindowStation(station)) return 255;
  const HDESK desktop = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  SetProcessWindowStation(ours);
  if (!desktop) return 255;
  wchar_t where[] = L"pindrel-hidden\\Default";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.lpDesktop = where;
  start.dwFlags = STARTF_USESTDHANDLES;  // all three none
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &start, &started)) {
    return 255;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(started.hProcess, &status);
  return static_cast<int>(status);
}
