// What a conversion downloaded is removed after printing.
#include "tests/support/test_support.h"
#include "tovaro/core/download_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillory::tovaro {
namespace {

TEST(DownloadCleanupTest, FilesGoThenTheFolderUnlessAFolderIsLeftInIt) {
  test::DeviceRoot root;
  root.WriteFile("QYTTemp/report.psw", "a");
  root.WriteFile("QYTTemp/report.txt", "b");
  ClearDownloadFolder();
  EXPECT_FALSE(std::filesystem::exists(root.File("QYTTemp")));

  // The folder is gone by now, so these writes build it again, this time with a subfolder. The
  // loose file is removed, while the subfolder keeps its content and thereby keeps QYTTemp in
  // place.
  root.WriteFile("QYTTemp/report.psw", "a");
  root.WriteFile("QYTTemp/kept/inner.txt", "c");
  ClearDownloadFolder();
  EXPECT_FALSE(std::filesystem::exists(root.File("QYTTemp/report.psw")));
  EXPECT_TRUE(std::filesystem::exists(root.File("QYTTemp/kept/inner.txt")));

  // Nothing there: nothing happens.
  std::filesystem::remove_all(root.File("QYTTemp"));
  // A missing folder is accepted, and the call must not create it.
  ClearDownloadFolder();
  EXPECT_FALSE(std::filesystem::exists(root.File("QYTTemp")));
}

} // namespace
} // namespace quillory::tovaro
