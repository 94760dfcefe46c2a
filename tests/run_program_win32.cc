// The test helpers of run_program.h on Windows: a program runs with three pipes as its standard
// handles, in a folder of its own, with an environment whose names are matched as Windows
// matches them (in any letter case). Nothing here drops rights: Windows has no root to leave.
#include "tests/run_program.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace tk::testing {

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

std::string last_error_text() {
  return "Windows error " + std::to_string(GetLastError());
}

// The folder of this test program: the programs lie in bin/ beside it.
std::string own_folder() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return narrow(path.substr(0, path.find_last_of(L"\\/")));
}

bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string name_of(const std::string& entry) {
  // Entries such as "=C:=C:\folder" begin with their "=".
  return entry.substr(0, entry.find('=', 1));
}

// The environment block: this process's entries less those removed or set, then those set,
// sorted without regard to letter case as Windows keeps it.
std::wstring build_environment(const RunOptions& options) {
  std::vector<std::string> entries;
  auto removed = [&](const std::string& entry) {
    std::string key = name_of(entry);
    for (const auto& name : options.unset)
      if (same_name(name, key)) return true;
    for (const auto& set : options.environment)
      if (same_name(name_of(set), key)) return true;
    return false;
  };
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
    std::string entry = narrow(e);
    if (!removed(entry)) entries.push_back(entry);
  }
  FreeEnvironmentStringsW(block);
  for (const auto& set : options.environment) entries.push_back(set);
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return _stricmp(name_of(a).c_str(), name_of(b).c_str()) < 0;
  });
  std::wstring result;
  for (const auto& entry : entries) result += wide(entry) + L'\0';
  result += L'\0';
  return result;
}

// One argument quoted as the C runtime's command-line parser takes it apart again.
std::wstring quoted_argument(const std::wstring& argument) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
    } else if (c == L'"') {
      result.append(backslashes * 2 + 1, L'\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    result += c;
  }
  result.append(backslashes, L'\\');
  return result + L"\"";
}

// Owns a handle and closes it at its end.
struct Handle {
  HANDLE value = nullptr;
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  void close() {
    if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
    value = nullptr;
  }
};

// A pipe whose end `child_end` (0 to read, 1 to write) is inherited and the other is not.
bool make_pipe(Handle ends[2], int child_end) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&ends[0].value, &ends[1].value, &inherit, 0)) return false;
  return SetHandleInformation(ends[1 - child_end].value, HANDLE_FLAG_INHERIT, 0) != 0;
}

void drain(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0) {
    ADD_FAILURE() << "GetTempPathW: " << last_error_text();
    return;
  }
  std::wstring base(temp, length);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::wstring candidate = base + L"tktest." + std::to_wstring(GetCurrentProcessId()) + L"." +
                             std::to_wstring(counter++);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = narrow(candidate);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  ADD_FAILURE() << "CreateDirectoryW: " << last_error_text();
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests make files read-only on purpose; a read-only file cannot be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(wide(path_), ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(wide(path_), ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(std::filesystem::path(wide(file(name))), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) ADD_FAILURE() << "cannot write " << file(name);
}

std::string TempFolder::read(const std::string& name) const {
  return read_file(file(name));
}

void TempFolder::share_with_unprivileged() const {}

bool TempFolder::exists(const std::string& name) const {
  // An entry of the folder, found by listing it: a device name such as "nul" is there for every
  // lookup, but lists nowhere. The letter case must match too: Windows keeps a name's case, so a
  // test sees the name that a program gave the file, as it does on other systems.
  std::wstring wanted = std::filesystem::path(wide(file(name))).filename().wstring();
  std::error_code error;
  std::filesystem::path folder = std::filesystem::path(wide(file(name))).parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().wstring() == wanted) return true;
  }
  return false;
}

bool makes_symbolic_links() {
  TempFolder folder;
  std::error_code error;
  std::filesystem::create_symlink("target", std::filesystem::path(folder.file("link")), error);
  return !error;
}

InFolder::InFolder(const std::string& folder) {
  std::error_code error;
  saved_ = narrow(std::filesystem::current_path(error).wstring());
  std::filesystem::current_path(std::filesystem::path(wide(folder)), error);
  if (error) ADD_FAILURE() << "cannot work in " << folder << ": " << error.message();
}

InFolder::~InFolder() {
  std::error_code error;
  std::filesystem::current_path(std::filesystem::path(wide(saved_)), error);
  if (error) ADD_FAILURE() << "cannot go back to " << saved_ << ": " << error.message();
}

std::string read_file(const std::string& path) {
  std::ifstream in(std::filesystem::path(wide(path)), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string program_path(const std::string& name) {
  return own_folder() + "\\..\\bin\\" + name + ".exe";
}

RunResult run_program(const std::string& name, const std::string& folder, const std::string& input,
                      const RunOptions& options) {
  RunResult result;
  Handle in_pipe[2], out_pipe[2], err_pipe[2];
  if (!make_pipe(in_pipe, 0) || !make_pipe(out_pipe, 1) || !make_pipe(err_pipe, 1)) {
    ADD_FAILURE() << "CreatePipe: " << last_error_text();
    return result;
  }
  std::wstring path = wide(program_path(name));
  std::wstring command_line = quoted_argument(path);
  for (const auto& argument : options.arguments) command_line += L" " + wide(argument);
  std::wstring environment = build_environment(options);
  std::wstring directory = wide(folder);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_pipe[0].value;
  startup.hStdOutput = out_pipe[1].value;
  startup.hStdError = err_pipe[1].value;
  PROCESS_INFORMATION process{};
  // Wine, with many programs starting at once, now and then fails a start with
  // ERROR_INTERNAL_ERROR and starts the same program a moment later; Windows does not.
  constexpr int kStartAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(), directory.c_str(), &startup,
                       &process)) {
      break;
    }
    DWORD code = GetLastError();
    if (code == ERROR_INTERNAL_ERROR && attempt < kStartAttempts) {
      Sleep(100);
      continue;
    }
    ADD_FAILURE() << "cannot start " << program_path(name) << " in " << folder << ": Windows error "
                  << code;
    return result;
  }
  Handle process_handle, thread_handle;
  process_handle.value = process.hProcess;
  thread_handle.value = process.hThread;
  // The child's ends are its own now: each pipe ends when the child lets go of it.
  in_pipe[0].close();
  out_pipe[1].close();
  err_pipe[1].close();

  // Input is fed and both outputs drained at once, so that no pipe fills up and blocks.
  std::thread feeder([&] {
    std::size_t written = 0;
    while (written < input.size()) {
      DWORD put = 0;
      DWORD size = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
      if (!WriteFile(in_pipe[1].value, input.data() + written, size, &put, nullptr) || put == 0)
        break;
      written += put;
    }
    in_pipe[1].close();
  });
  std::thread error_reader([&] { drain(err_pipe[0].value, result.error_output); });
  drain(out_pipe[0].value, result.output);
  error_reader.join();
  feeder.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
  return result;
}

}  // namespace tk::testing
