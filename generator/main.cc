#include "common/program.h"
#include "generator/generator.h"

int main() {
  return tk::run_program(tk::generator::run);
}
