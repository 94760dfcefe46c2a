#include "common/program.h"
#include "deleter/deleter.h"

int main() {
  return tk::run_program(tk::deleter::run);
}
