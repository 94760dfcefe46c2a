#ifndef TK_GENERATOR_GENERATOR_H_
#define TK_GENERATOR_GENERATOR_H_

#include "common/console.h"

namespace tk::generator {

/// Runs the deck generator's whole dialogue on `console`; every way out throws tk::Stop.
[[noreturn]] void run(Console& console);

}  // namespace tk::generator

#endif  // TK_GENERATOR_GENERATOR_H_
