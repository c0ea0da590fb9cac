// Port type 4: the job lands in a file under the device root.
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quillory::test {
namespace {

TEST(ConduitFilePort, WritesEveryByteToTheFileUnderTheDeviceRoot) {
  DeviceRoot root;
  root.WriteFile("Testout.txt", "left over from an earlier job that is longer");
  ScopedPort port(OUTLIB_PORT_FILE, "Testout.txt");
  ASSERT_EQ(port.initResult(), OUTLIB_OK);
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  // Opening empties the file; later writes follow each other.
  EXPECT_EQ(root.ReadFile("Testout.txt"), "");
  std::string bytes = AllByteValues(3 * 1024 * 1024 + 17);
  EXPECT_EQ(port.Write(bytes.substr(0, 1000)), OUTLIB_OK);
  EXPECT_EQ(port.Write(bytes.substr(1000)), OUTLIB_OK);
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  EXPECT_EQ(root.ReadFile("Testout.txt"), bytes);
}

TEST(ConduitFilePort, DevicePathsWithFoldersResolveUnderTheRoot) {
  DeviceRoot root;
  std::filesystem::create_directories(root.File("Spool"));
  ScopedPort port(OUTLIB_PORT_FILE, "\\Spool\\job.prn");
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  EXPECT_EQ(port.Write("payload"), OUTLIB_OK);
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  EXPECT_EQ(root.ReadFile("Spool/job.prn"), "payload");
}

TEST(ConduitFilePort, ReceiveAnswersTimeOutAtOnceAndMissingFolderFailsOpen) {
  DeviceRoot root;
  ScopedPort port(OUTLIB_PORT_FILE, "Testout.txt");
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  int result = 0;
  // A long time-out must not be waited out: a file never answers.
  std::string got = port.Receive(16, 600000, &result);
  EXPECT_EQ(result, OUTLIB_ERR_TIMEOUT);
  EXPECT_EQ(got, "");

  ScopedPort missing(OUTLIB_PORT_FILE, "\\No Such Folder\\Testout.txt");
  ASSERT_EQ(missing.initResult(), OUTLIB_OK);
  EXPECT_EQ(missing.Open(), OUTLIB_ERR_OPEN);
  EXPECT_EQ(missing.Write("x"), OUTLIB_ERR_NOT_OPEN);
}

} // namespace
} // namespace quillory::test
