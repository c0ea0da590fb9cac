/*
 * Fetches the plug-in's state through an exported entry and resets it, so each fixture starts from
 * the defaults; without that entry state_ stays null and loaded() returns false.
 */
#include "tests/pressmark/page_layer/recording_driver_fixture.h"

#include "tests/support/test_support.h"

namespace quillory::test {

namespace {
constexpr const char* kLibraryName = "recording-text-driver";
}

RecordingDriver::RecordingDriver() : library_(kLibraryName) {
  auto get = library_.Entry<PFN_GetRecordingDriverState>("GetRecordingDriverState");
  if (get) state_ = get();
  if (state_) state_->Reset();
}

RecordingDriver::~RecordingDriver() = default;

void RecordingDriver::Configure() { WriteTestConfig({.driver = u"recording-text-driver.dll", .portType = 4}); }

} // namespace quillory::test
