// Runs a program on this process's own console and writes to a report file how the console was
// before the program and after it: its input and output modes and code pages, and the program's
// exit status. The console tests under Wine start each program through it, since the console's
// state ends with the last process attached to it.
// Use: tk_console_check.exe REPORT PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Code pages that no program of the suite sets, one for input and another for output, so that a
// program that gives back the wrong one, or swaps them, is seen.
constexpr UINT kInputCodePage = 850;
constexpr UINT kOutputCodePage = 437;

std::string console_state() {
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &input_mode);
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &output_mode);
  char text[160];
  std::snprintf(text, sizeof text, "input mode %#lx, output mode %#lx, code pages %u and %u",
                input_mode, output_mode, GetConsoleCP(), GetConsoleOutputCP());
  return text;
}

// Ctrl-C at the console goes to every process on it (under Wine, from the terminal's interrupt):
// this one lives on to report; the program decides for itself.
BOOL WINAPI keep_running(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  SetConsoleCtrlHandler(keep_running, TRUE);
  SetConsoleCP(kInputCodePage);
  SetConsoleOutputCP(kOutputCodePage);
  std::string report = "before: " + console_state() + "\n";
  std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  DWORD status = 255;
  if (CreateProcessW(argv[2], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    report += "the program did not start\n";
  }
  report += "after: " + console_state() + "\nstatus " + std::to_string(status) + "\n";
  FILE* file = _wfopen(argv[1], L"wb");
  if (file == nullptr) return 2;
  std::fwrite(report.data(), 1, report.size(), file);
  std::fclose(file);
  return 0;
}
