// Starting another program and waiting for it on Windows: CreateProcessW with a command line
// as the command interpreter reads it, the standard input on NUL, and the environment's names
// matched in any letter case, as Windows matches them.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>

#include "common/error.h"
#include "common/platform/child_process.h"
#include "common/platform/win32_helpers.h"

namespace tk::platform {

namespace {

using win32::narrow;
using win32::wide;

// cmd.exe's copy asks before it overwrites a file unless it runs from a batch file or this
// says otherwise; the child has no keyboard to answer with.
constexpr std::wstring_view kCopyWithoutAsking = L"COPYCMD=/Y";

// The name of an environment entry: "NAME" of "NAME=value". An entry that starts with "=" (the
// current folder of a drive, "=C:=C:\games") has its name after that first "=".
template <typename Text>
Text name_of(Text entry) {
  return entry.substr(0, entry.find('=', 1));
}

bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// This program's environment for the child, with `extra` put in the place of any entry of its
// name, sorted by name without regard to letter case, as Windows keeps an environment block.
std::wstring child_environment(std::wstring_view extra) {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block != nullptr) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      std::wstring_view text(entry);
      if (!same_name(name_of(text), name_of(extra))) entries.emplace_back(text);
    }
    FreeEnvironmentStringsW(block);
  }
  entries.emplace_back(extra);
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    std::wstring_view x = name_of(std::wstring_view(a));
    std::wstring_view y = name_of(std::wstring_view(b));
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring result;
  for (const std::wstring& entry : entries) {
    result += entry;
    result += L'\0';
  }
  result += L'\0';
  return result;
}

// A handle that the child inherits; closed at its end.
struct InheritedHandle {
  HANDLE value = nullptr;
  ~InheritedHandle() {
    if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

// An inheritable copy of one of this program's standard handles, or none when it has none.
void inherit_standard(DWORD which, InheritedHandle& copy) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, handle, process, &copy.value, 0, TRUE, DUPLICATE_SAME_ACCESS))
    copy.value = nullptr;
}

[[noreturn]] void throw_start_failure(DWORD code) {
  bool memory = code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY ||
                code == ERROR_COMMITMENT_LIMIT || code == ERROR_NO_SYSTEM_RESOURCES;
  throw Error(memory ? kOutOfMemory : kIllegalFunctionCall, static_cast<int>(code));
}

// An exit code with the two top bits set is an NTSTATUS error: the program was ended by an
// exception it did not handle, as a signal ends a POSIX program.
bool ended_by_exception(DWORD code) {
  return (code & 0xC0000000u) == 0xC0000000u;
}

}  // namespace

ChildOutcome run_child(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring application;
  std::wstring command_line;
  try {
    application = wide(program);
    // The interpreter reads the text after its own name as one line, as it stands: "/C", one
    // blank and the command text.
    command_line = L"\"" + application + L"\"";
    for (std::size_t i = 1; i < arguments.size(); ++i) command_line += L" " + wide(arguments[i]);
  } catch (const Error&) {
    throw Error(kIllegalFunctionCall);
  }
  if (application.find(L'"') != std::wstring::npos) throw Error(kIllegalFunctionCall);
  std::wstring environment = child_environment(kCopyWithoutAsking);

  // Answers come through standard input; the child must not eat them.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  InheritedHandle input;
  input.value = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                            OPEN_EXISTING, 0, nullptr);
  if (input.value == INVALID_HANDLE_VALUE) throw_start_failure(GetLastError());
  InheritedHandle output;
  InheritedHandle error_output;
  inherit_standard(STD_OUTPUT_HANDLE, output);
  inherit_standard(STD_ERROR_HANDLE, error_output);

  // Only these three handles go to the child, whatever else of this program is inheritable.
  HANDLE handed[3];
  DWORD handed_count = 0;
  for (HANDLE handle : {input.value, output.value, error_output.value}) {
    if (handle != nullptr) handed[handed_count++] = handle;
  }
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  bool have_list = list_size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &list_size);
  if (have_list && !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed,
                                              handed_count * sizeof(HANDLE), nullptr, nullptr)) {
    DeleteProcThreadAttributeList(list);
    have_list = false;
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = have_list ? sizeof startup : sizeof startup.StartupInfo;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.value;
  startup.StartupInfo.hStdOutput = output.value;
  startup.StartupInfo.hStdError = error_output.value;
  startup.lpAttributeList = have_list ? list : nullptr;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (have_list ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION child{};
  BOOL started = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                flags, environment.data(), nullptr, &startup.StartupInfo, &child);
  DWORD start_error = GetLastError();
  if (have_list) DeleteProcThreadAttributeList(list);
  if (!started) throw_start_failure(start_error);
  CloseHandle(child.hThread);

  DWORD code = 0;
  bool waited = WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(child.hProcess, &code);
  DWORD wait_error = GetLastError();
  CloseHandle(child.hProcess);
  if (!waited) throw Error(kDeviceIoError, static_cast<int>(wait_error));
  if (ended_by_exception(code)) return ChildOutcome{true, static_cast<int>(code & 0xFFFF)};
  return ChildOutcome{false, static_cast<int>(code)};
}

std::vector<std::string> program_arguments(int /*argc*/, char** /*argv*/) {
  std::wstring_view line = GetCommandLineW();
  // The program's name: up to the next blank, with blanks inside double quotes.
  std::size_t at = 0;
  bool quoted = false;
  for (; at < line.size(); ++at) {
    if (line[at] == L'"') quoted = !quoted;
    if (!quoted && (line[at] == L' ' || line[at] == L'\t')) break;
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  if (at == line.size()) return {};
  std::size_t word_end = line.find_first_of(L" \t", at);
  std::vector<std::string> arguments{narrow(line.substr(at, word_end - at))};
  if (word_end != std::wstring_view::npos) arguments.push_back(narrow(line.substr(word_end + 1)));
  return arguments;
}

std::vector<std::string> command_line_arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) win32::throw_last_error();
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(narrow(words[i]));
  LocalFree(words);
  return arguments;
}

std::string own_program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return narrow(path);
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

const char* const* environment_entries() {
  // Read once, in UTF-8, at the first call: the programs never change their environment.
  static std::vector<std::string> texts;
  static std::vector<const char*> entries;
  if (entries.empty()) {
    wchar_t* block = GetEnvironmentStringsW();
    if (block != nullptr) {
      for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
        texts.push_back(narrow(entry));
      }
      FreeEnvironmentStringsW(block);
    }
    for (const std::string& text : texts) entries.push_back(text.c_str());
    entries.push_back(nullptr);
  }
  return entries.data();
}

std::optional<std::string> environment_value(const char* const* environment,
                                             std::string_view name) {
  for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::string_view entry_name = name_of(text);
    if (entry_name.size() != name.size() || entry_name.size() == text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
      same = upper(entry_name[i]) == upper(name[i]);
    }
    if (!same) continue;
    std::string value(text.substr(name.size() + 1));
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::string quoted_for_interpreter(const std::string& name) {
  std::size_t refused = name.find_first_of("\"%!");
  if (refused != std::string::npos) throw name_character_not_copyable(name[refused]);
  return "\"" + name + "\"";
}

std::string program_file_name(std::string_view name) {
  return std::string(name) + ".exe";
}

}  // namespace tk::platform
