#pragma once
// Keeps the recording text driver loaded for a test and gives access to its
// state; also writes the "prnt.cfg" that makes the print manager load it.
#include "tests/pressmark/page_layer/recording_driver_state.h"
#include "tests/support/driver_library.h"

namespace quillory::test {

class RecordingDriver {
public:
  RecordingDriver();
  ~RecordingDriver();
  RecordingDriver(const RecordingDriver&) = delete;
  RecordingDriver& operator=(const RecordingDriver&) = delete;

  bool loaded() const { return state_ != nullptr; }
  RecordingDriverState& state() { return *state_; }
  // Writes a configuration naming this driver in the current device root.
  static void Configure();

private:
  DriverLibrary library_;
  RecordingDriverState* state_ = nullptr;
};

} // namespace quillory::test
