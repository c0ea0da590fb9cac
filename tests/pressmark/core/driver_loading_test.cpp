// The print manager's driver loading, open with retries, capability query
// without a job and forwarding, against the recording test driver.
#include "platform/loader.h"
#include "pressmark/pressmark.h"
#include "tests/pressmark/core/test_driver_state.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

#include <optional>

using namespace quillory::test;

namespace {

class DriverLoading : public ::testing::Test {
protected:
  void UseDriver(const std::u16string& name) {
    WriteTestConfig({.driver = name});
    std::string utf8(name.begin(), name.end());
    library_.emplace(utf8.c_str());
    ASSERT_TRUE(library_->loaded()) << "test driver not built";
    auto get = library_->Entry<PFN_GetTestDriverState>("GetTestDriverState");
    ASSERT_NE(get, nullptr);
    state_ = get();
    state_->Reset();
  }
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  SleepRecorder sleeps_;
  std::optional<DriverLibrary> library_;
  TestDriverState* state_ = nullptr;
};

TEST_F(DriverLoading, MissingLibraryShowsThreeBoxesAndGives13) {
  WriteTestConfig({.driver = u"drv-does-not-exist.dll"});
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfig(&job), PRN_ERR_LOAD_DRIVER);
  EXPECT_EQ(job, nullptr);
  auto shown = boxes_.boxes();
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& box : shown) EXPECT_EQ(box.title, "Quillory");
  EXPECT_EQ(shown[0].text, "Failed to load current driver");
  EXPECT_EQ(shown[1].text, "drv-does-not-exist.dll");
  EXPECT_NE(shown[2].text.find("The specified module could not be found."), std::string::npos) << shown[2].text;
  // Nothing stays bound: a forwarded call answers "not open".
  EXPECT_EQ(PrnNewPage(job), PRN_ERR_NOT_OPEN);
  EXPECT_EQ(PrnClose(job), PRN_ERR_NOT_OPEN);
}

TEST_F(DriverLoading, MissingConfigurationFailsToLoadWithAnEmptyName) {
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfigWait(&job, 3, 1), PRN_ERR_LOAD_DRIVER);
  auto shown = boxes_.boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].text, "");
  EXPECT_TRUE(sleeps_.sleeps().empty());
}

TEST_F(DriverLoading, OpenForwardsAndCloseReleases) {
  UseDriver(u"test-driver-full.dll");
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  ASSERT_NE(job, nullptr);
  const unsigned char bytes[] = {'h', 'i'};
  EXPECT_EQ(PrnWrite(job, bytes, 2), PRN_OK);
  EXPECT_EQ(PrnDrawChars(job, u"abc", 5, 6), PRN_OK);
  EXPECT_EQ(state_->lastText, u"abc");
  EXPECT_EQ(state_->lastX, 5);
  int type = 14;
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &type, u"123", 10, 1, 2, 1), PRN_OK);
  EXPECT_EQ(state_->lastBarcodeType, 14);
  EXPECT_EQ(PrnReadMagCard(job, 1, 2, 3, 4, 5, 6, 7, 8), PRN_OK);
  EXPECT_EQ(state_->lastX, 1);
  EXPECT_EQ(state_->lastY, 8);
  state_->result = 42; // results travel back unchanged
  EXPECT_EQ(PrnNewPage(job), 42);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  EXPECT_EQ(state_->written, "hi");
  EXPECT_EQ(state_->calls, "open;PrnWrite;PrnDrawChars;PrnDrawBarCode;PrnReadMagCard;PrnNewPage;close;");
  EXPECT_EQ(PrnNewPage(job), PRN_ERR_NOT_OPEN); // unbound after the close
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(DriverLoading, MissingOptionalEntriesGetTheirSubstitutes) {
  UseDriver(u"test-driver-minimal");
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  int status = -1, length = 4;
  unsigned char buffer[4];
  PrnFontEx font{};
  EXPECT_EQ(PrnGetPrinterStatus(job, &status), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetFontEx(job, &font), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnRead(job, buffer, &length, 100), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnReadMagCard(job, 0, 0, 0, 0, 0, 0, 0, 0), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOption(job, 1, 1), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

TEST_F(DriverLoading, SetOptionReportsTheDriversNotSupportedAsBadOption) {
  UseDriver(u"test-driver-full");
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  struct Case {
    int driverAnswer;
    int expected;
  } cases[] = {{PRN_ERR_NOT_SUPPORTED, PRN_ERR_BAD_OPTION}, {0, 0}, {PRN_ERR_BAD_OPTION, PRN_ERR_BAD_OPTION}, {7, 7}};
  for (const auto& c : cases) {
    state_->setOptionResult = c.driverAnswer;
    EXPECT_EQ(PrnSetOption(job, 2, 1), c.expected) << c.driverAnswer;
  }
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

TEST_F(DriverLoading, OpenWaitRetriesWithWaitsBetweenAttemptsOnly) {
  struct Case {
    int attempts;
    int delay;
    int expectedOpens;
    std::vector<uint32_t> expectedSleeps;
  } cases[] = {
      {0, 2, 1, {}},
      {-4, 2, 1, {}},
      {1, 2, 1, {}},
      {3, 2, 3, {2000, 2000}},
  };
  UseDriver(u"test-driver-full");
  for (const auto& c : cases) {
    state_->Reset();
    state_->openResults = {7, 8, 9, 10, 11};
    SleepRecorder sleeps;
    PrnJob job = reinterpret_cast<PrnJob>(0x1); // the manager clears the variable first
    int result = PrnOpenByConfigWait(&job, c.attempts, c.delay);
    EXPECT_EQ(state_->opens, c.expectedOpens) << c.attempts;
    EXPECT_EQ(result, 6 + c.expectedOpens) << "the last attempt's result";
    EXPECT_EQ(job, nullptr);
    // Every failed attempt that handed back a job had it closed.
    EXPECT_EQ(state_->closes, c.expectedOpens);
    EXPECT_EQ(sleeps.sleeps(), c.expectedSleeps);
  }
}

TEST_F(DriverLoading, OpenWaitStopsAtTheFirstSuccess) {
  UseDriver(u"test-driver-full");
  state_->openResults = {7, 0};
  state_->handBackJobOnFailure = false;
  SleepRecorder sleeps;
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfigWait(&job, 5, 1), PRN_OK);
  EXPECT_NE(job, nullptr);
  EXPECT_EQ(state_->opens, 2);
  EXPECT_EQ(state_->closes, 0); // no handle came back from the failure
  EXPECT_EQ(sleeps.sleeps(), std::vector<uint32_t>{1000});
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

TEST_F(DriverLoading, PrintCapExtWorksWithAndWithoutAnOpenJob) {
  UseDriver(u"test-driver-full");
  PrnPrintCap cap{};
  ASSERT_EQ(PrnGetPrintCapExt(&cap), PRN_OK);
  EXPECT_EQ(cap.xResolution, 123u);
  EXPECT_EQ(cap.yResolution, 456u);

  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  PrnPrintCap during{};
  ASSERT_EQ(PrnGetPrintCapExt(&during), PRN_OK);
  EXPECT_EQ(during.capabilityMask, 7u);
  // The open job's binding still works after the query released its own load.
  const unsigned char x = 'x';
  EXPECT_EQ(PrnWrite(job, &x, 1), PRN_OK);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  EXPECT_EQ(state_->calls, "PrnGetPrintCap(null);open;PrnGetPrintCap(null);PrnWrite;close;");
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(DriverLoading, PrintCapExtWithAMissingLibraryLeavesTheRecordAndShowsNothing) {
  WriteTestConfig({.driver = u"drv-missing"});
  PrnPrintCap cap{};
  cap.xResolution = 99;
  EXPECT_EQ(PrnGetPrintCapExt(&cap), PRN_ERR_LOAD_DRIVER);
  EXPECT_EQ(cap.xResolution, 99u);
  EXPECT_TRUE(boxes_.boxes().empty());
}

} // namespace
