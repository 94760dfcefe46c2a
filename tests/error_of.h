#ifndef TK_TESTS_ERROR_OF_H_
#define TK_TESTS_ERROR_OF_H_

// The number of the error that an action raises, so a test compares numbers instead of catching.

#include "common/error.h"

namespace tk::testing {

/// The number of the tk::Error that `action` raises, or 0 when it raises none.
template <typename Action>
int error_of(Action&& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.code();
  }
  return 0;
}

}  // namespace tk::testing

#endif  // TK_TESTS_ERROR_OF_H_
