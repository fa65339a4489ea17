// Runs a command line as Windows runs an uninstall entry's, with
// CreateProcess and no shell of its own, and ends with its exit code once
// it has ended: what Settings and deployment tools do with a
// QuietUninstallString. The line comes from the environment variable
// FIBRE_COMMAND_LINE, since the arguments Wine is given it quotes again.
#include <windows.h>

#include <vector>

int main() {
  const DWORD size = GetEnvironmentVariableW(L"FIBRE_COMMAND_LINE", nullptr, 0);
  if (size == 0) return 2;
  std::vector<wchar_t> line(size);
  GetEnvironmentVariableW(L"FIBRE_COMMAND_LINE", line.data(), size);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
