// The names that the viewer shows for the files of its state record.

#include "viewer/state.h"

#include "common/console/console.h"

namespace tk::viewer {

std::string deck_name(const ViewerState& state) {
  return upper_case(state.deck_file_name);
}

std::string output_name(const ViewerState& state) {
  return upper_case(state.output_file_name);
}

}  // namespace tk::viewer
