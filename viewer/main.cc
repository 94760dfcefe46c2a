#include "common/program.h"
#include "viewer/viewer.h"

int main() {
  return tk::run_program(tk::viewer::run);
}
