// The error table's lookups.

#include "common/error.h"

namespace tk {

Error::Error(int code, int system_code) noexcept : code_(code), system_code_(system_code) {}

const char* Error::what() const noexcept {
  return error_message(code_);
}

namespace {

const NumberedError* find_entry(int code) noexcept {
  for (const NumberedError& entry : kErrorTable) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

const char* error_message(int code) noexcept {
  const NumberedError* entry = find_entry(code);
  return entry != nullptr ? entry->message : "Unprintable error";
}

bool is_in_error_table(int code) noexcept {
  return find_entry(code) != nullptr;
}

}  // namespace tk
