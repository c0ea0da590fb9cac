// "Printer Setup..." starts the set-up program and never waits for it.
#include "platform/process.h"
#include "platform/settings.h"
#include "tests/support/test_support.h"
#include "tovaro/core/printer_setup_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace quillory::tovaro {
namespace {

namespace fs = std::filesystem;

// Waits for a file the started program writes, up to 10 s.
bool WaitForFile(const fs::path& path) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < end;) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(PrinterSetupLaunchTest, StartsTheProgramInTheProgramFilesFolder) {
  test::DeviceRoot root;
  const fs::path marker = root.File("started");
  root.WriteFile("Program Files/Quillory/Setdeck.exe",
                 "#!/bin/sh\necho started > '" + marker.string() + "'\n");
  chmod(root.File("Program Files/Quillory/Setdeck.exe").c_str(), 0755);
  EXPECT_EQ(LaunchPrinterSetup(), 0);
  EXPECT_TRUE(WaitForFile(marker));
}

TEST(PrinterSetupLaunchTest, AMissingProgramIsIgnoredQuietly) {
  test::DeviceRoot root;
  test::MessageBoxRecorder boxes;
  ASSERT_EQ(qySetPlatformSetting("programs", "Setdeck.exe", (root.path() / "absent").c_str()), 0);
  EXPECT_EQ(LaunchPrinterSetup(), -1);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(PrinterSetupLaunchTest, TheProgramNameMapsOntoTheInstalledProgram) {
  test::DeviceRoot root;
  root.WriteFile("bin/setdeck", "#!/bin/sh\n");
  chmod(root.File("bin/setdeck").c_str(), 0755);
  ASSERT_EQ(qySetPlatformSetting("programs", "Setdeck.exe", root.File("bin/setdeck").c_str()), 0);
  char found[4096];
  ASSERT_GT(qyFindProgram("\\Program Files\\Quillory\\Setdeck.exe", found, sizeof found), 0);
  EXPECT_EQ(std::string(found), root.File("bin/setdeck").string());
  // Without a setting the lower-cased name is searched; a name that is
  // nowhere is not found.
  EXPECT_EQ(qyFindProgram("\\Program Files\\Quillory\\No-Such-Program-Here.exe", found, sizeof found), -1);
}

} // namespace
} // namespace quillory::tovaro
