// The print manager's driver loading, open with retries, capability query
// without a job and forwarding, against the recording test driver.
#include "platform/loader.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "tests/pressmark/core/test_driver_state.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace quillory::test;

namespace {

class DriverLoading : public ::testing::Test {
protected:
  // The driver is loaded here as well as by the print manager. Both loads refer to one copy of the
  // library, so state_ shows the calls that the manager forwards. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void UseDriver(const std::u16string& name) {
    WriteTestConfig({.driver = name});
    // Copying character by character is enough only for plain ASCII names, which the callers here
    // use.
    std::string utf8(name.begin(), name.end());
    library_.emplace(utf8.c_str());
    ASSERT_TRUE(library_->loaded()) << "test driver not built";
    auto get = library_->Entry<PFN_GetTestDriverState>("GetTestDriverState");
    ASSERT_NE(get, nullptr);
    state_ = get();
    // The state belongs to the library and can outlast a test if the library stays loaded, so old
    // calls and results are cleared.
    state_->Reset();
  }
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  SleepRecorder sleeps_;
  // Holding the library here keeps state_ valid after the manager has closed its job and let go of
  // its own load.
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
  // The third box carries the loader's own description, so only a part of it is matched.
  EXPECT_NE(shown[2].text.find("The specified module could not be found."), std::string::npos) << shown[2].text;
  // Nothing stays bound: a forwarded call answers "not open".
  EXPECT_EQ(PrnNewPage(job), PRN_ERR_NOT_OPEN);
  EXPECT_EQ(PrnClose(job), PRN_ERR_NOT_OPEN);
}

TEST_F(DriverLoading, MissingConfigurationFailsToLoadWithAnEmptyName) {
  PrnJob job = nullptr;
  // Three attempts are allowed, but a driver that cannot be loaded is not tried again: three boxes
  // appear in all, not three for each attempt, and no wait takes place.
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
  // Eight different numbers are passed, and the first and last are checked below, so an argument
  // dropped or shifted on the way to the driver would show.
  EXPECT_EQ(PrnReadMagCard(job, 1, 2, 3, 4, 5, 6, 7, 8), PRN_OK);
  EXPECT_EQ(state_->lastX, 1);
  EXPECT_EQ(state_->lastY, 8);
  state_->result = 42; // results travel back unchanged
  EXPECT_EQ(PrnNewPage(job), 42);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  EXPECT_EQ(state_->written, "hi");
  // The log proves the order and that each call reached the driver once. The page call that
  // follows must be answered by the manager, as the job is no longer bound.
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
  // The substitute for this entry answers with a different code from the others, the one that
  // callers of PrnSetOption also get when a driver does not support an option.
  EXPECT_EQ(PrnSetOption(job, 1, 1), PRN_ERR_BAD_OPTION);
  // A substitute leaves the output arguments as they were.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(PrnClose(job), PRN_OK);
}

TEST_F(DriverLoading, SetOptionReportsTheDriversNotSupportedAsBadOption) {
  UseDriver(u"test-driver-full");
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  // Only the "not supported" answer is translated; success, a bad option and an unrelated 7 come
  // through unchanged.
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
  // Zero or negative attempts still count as one. Waits fall between attempts, so three attempts
  // with a delay of 2 seconds give two sleeps of 2000 ms and none after the last failure.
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
    // The results differ for each open, so the return value tells which attempt it came from:
    // after three opens it must be 9, which is 6 + 3.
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
  // The first open fails and the second succeeds, so three of the five allowed attempts stay
  // unused and there is one wait of 1000 ms.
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
  // Both queries reach the driver with a null job, even the one made while a job is open, so the
  // query never borrows that job.
  EXPECT_EQ(state_->calls, "PrnGetPrintCap(null);open;PrnGetPrintCap(null);PrnWrite;close;");
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(DriverLoading, PrintCapExtWithAMissingLibraryLeavesTheRecordAndShowsNothing) {
  WriteTestConfig({.driver = u"drv-missing"});
  PrnPrintCap cap{};
  // A value set beforehand shows that the failed query did not clear or fill the record.
  cap.xResolution = 99;
  EXPECT_EQ(PrnGetPrintCapExt(&cap), PRN_ERR_LOAD_DRIVER);
  EXPECT_EQ(cap.xResolution, 99u);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// A driver library planted outside the driver folders, under the device root.
std::filesystem::path PlantLibrary(const DeviceRoot& root) {
  char folders[4096];
  EXPECT_GT(qyLibrarySearchPath(folders, sizeof folders), 0);
  // The search path is a list separated by colons, and its first folder is taken as the one that
  // holds the test drivers. With a single folder find gives npos, and substr then returns the
  // whole text.
  const std::string own = std::string(folders).substr(0, std::string(folders).find(':'));
  std::filesystem::create_directories(root.File("x"));
  const std::filesystem::path planted = root.File("x") / "evil.so";
  // The planted file is a working driver, so if a name check let one of the paths through, the
  // load would succeed and be noticed.
  std::filesystem::copy_file(std::filesystem::path(own) / "test-driver-full.so", planted);
  return planted;
}

bool IsLoaded(const std::filesystem::path& library) {
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so asking does not
  // load it. A handle that is returned still adds a reference, which must be given back.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST_F(DriverLoading, DriverNamesWithAPathOrStrangeCharactersAreRefusedBeforeAnyLoad) {
  const std::filesystem::path planted = PlantLibrary(root_);
  // Relative names are taken from a folder beside the planted one.
  std::filesystem::create_directories(root_.File("work"));
  struct WorkingFolder {
    // This initialiser runs before the constructor body, so it records the folder that was current
    // before the change.
    std::filesystem::path before = std::filesystem::current_path();
    explicit WorkingFolder(const std::filesystem::path& to) { std::filesystem::current_path(to); }
    ~WorkingFolder() { std::filesystem::current_path(before); }
  };
  // The object is built in place because a temporary's destructor would switch the folder back at
  // once. The optional lets the change end before the test does.
  std::optional<WorkingFolder> work(std::in_place, root_.File("work"));
  const std::u16string absolute = quillory::FromUtf8(planted.string());
  // The names cover both kinds of slash, an absolute path, a blank, a semicolon, a leading dot,
  // two dots in a row, a letter outside ASCII, a line break at the end and a length of 256
  // characters. The relative ones would reach the planted library from the working folder if they
  // were followed.
  const std::u16string refused[] = {
      u"..\\x\\evil.dll", u"../x/evil", u"x\\evil.dll", absolute, u"drv pcl", u"drv-pcl;x",
      u".evil",           u"drv..pcl",  u"drv-p\u00e7l", u"drv-pcl.dll\n", std::u16string(256, u'a'),
  };
  for (const std::u16string& name : refused) {
    SCOPED_TRACE(quillory::ToUtf8(name));
    WriteTestConfig({.driver = name});
    boxes_.clear();
    PrnJob job = nullptr;
    EXPECT_EQ(PrnOpenByConfig(&job), PRN_ERR_LOAD_DRIVER);
    EXPECT_EQ(job, nullptr);
    const auto shown = boxes_.boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Failed to load current driver");
    EXPECT_EQ(shown[1].text, quillory::ToUtf8(name));
    // This wording separates a refused name from a library that was looked for and not found,
    // which ends in the same error code.
    EXPECT_NE(shown[2].text.find("is not a bare library file name"), std::string::npos) << shown[2].text;
    PrnPrintCap cap{};
    EXPECT_EQ(PrnGetPrintCapExt(&cap), PRN_ERR_LOAD_DRIVER);
    EXPECT_EQ(boxes_.boxes().size(), 3u); // the query shows nothing
    EXPECT_FALSE(IsLoaded(planted));
  }
  work.reset();
  // Loaded by its path the planted copy does load: the refusal above was the
  // name check, not a broken file.
  void* direct = dlopen(planted.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(direct, nullptr);
  if (direct) dlclose(direct);

  // Bare names, with or without a suffix, still load.
  for (const char16_t* good : {u"test-driver-full", u"test-driver-full.dll", u"test-driver_full.so"}) {
    WriteTestConfig({.driver = good});
    PrnJob job = nullptr;
    const int result = PrnOpenByConfig(&job);
    // The underscore is an allowed character, so this name passes the check and fails only at the
    // search. Its last box must therefore give some other reason than the name.
    if (std::u16string_view(good).find(u'_') != std::u16string_view::npos) {
      EXPECT_EQ(result, PRN_ERR_LOAD_DRIVER); // a bare name, but no such library
      EXPECT_EQ(boxes_.boxes().back().text.find("not a bare"), std::string::npos);
      continue;
    }
    EXPECT_EQ(result, PRN_OK) << quillory::ToUtf8(good);
    EXPECT_EQ(PrnClose(job), PRN_OK);
  }
}

} // namespace
