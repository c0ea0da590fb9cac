// Handle life cycle and argument checks, shown on the file port (the port
// type with the fewest outside dependencies).
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quillory::test {
namespace {

// Follows a handle through its whole life: Init hands it out, Open and Close may alternate on it,
// and Term ends it. The tests judge each step by the returned code and by what the file under the
// device root holds afterwards. Tests that look at a handle's value, or use it after release, call
// the library functions directly; the others let ScopedPort close and release it. The DeviceRoot
// is built first in each test, so it is destroyed last, after any ScopedPort.
TEST(ConduitHandles, UnknownHandlesAreRejectedByEveryCall) {
  DeviceRoot root;
  OutLibHandle released = 0;
  ASSERT_EQ(OutLibInit(&released, OUTLIB_PORT_FILE, "Testout.txt"), OUTLIB_OK);
  ASSERT_EQ(OutLibTerm(released), OUTLIB_OK);

  unsigned char byte = 'x';
  for (OutLibHandle handle : {OutLibHandle{0}, OutLibHandle{0xDEADBEEF}, released}) {
    SCOPED_TRACE(handle);
    // Set back to 1 on every pass, so the later check for 0 shows that a rejected receive still
    // clears the count.
    int length = 1;
    EXPECT_EQ(OutLibOpen(handle), OUTLIB_ERR_BAD_HANDLE);
    EXPECT_EQ(OutLibWrite(handle, &byte, 1), OUTLIB_ERR_BAD_HANDLE);
    EXPECT_EQ(OutLibRcvData(handle, &byte, &length, 0), OUTLIB_ERR_BAD_HANDLE);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(OutLibClose(handle), OUTLIB_ERR_BAD_HANDLE);
    EXPECT_EQ(OutLibTerm(handle), OUTLIB_ERR_BAD_HANDLE);
  }
  EXPECT_EQ(OutLibInit(nullptr, OUTLIB_PORT_FILE, "Testout.txt"), OUTLIB_ERR_BAD_HANDLE);
}

TEST(ConduitHandles, HandlesAreDistinctNonZeroAndNotReusedAfterTerm) {
  DeviceRoot root;
  OutLibHandle a = 0, b = 0;
  ASSERT_EQ(OutLibInit(&a, OUTLIB_PORT_FILE, "Testout.txt"), OUTLIB_OK);
  ASSERT_EQ(OutLibInit(&b, OUTLIB_PORT_FILE, "Other.txt"), OUTLIB_OK);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  // Released while b is still live, then c is initialised with a's own type and string: if numbers
  // were recycled, this is where a's would come back.
  ASSERT_EQ(OutLibTerm(a), OUTLIB_OK);
  OutLibHandle c = 0;
  ASSERT_EQ(OutLibInit(&c, OUTLIB_PORT_FILE, "Testout.txt"), OUTLIB_OK);
  EXPECT_NE(c, a); // a stale handle must not reach the new port
  EXPECT_EQ(OutLibTerm(b), OUTLIB_OK);
  EXPECT_EQ(OutLibTerm(c), OUTLIB_OK);
}

TEST(ConduitHandles, CallsFollowThePortState) {
  DeviceRoot root;
  ScopedPort port(OUTLIB_PORT_FILE, "Testout.txt");
  ASSERT_EQ(port.initResult(), OUTLIB_OK);
  int result = 0;
  // Initialised but not open: nothing is created, writes and receives refused,
  // closing is harmless.
  EXPECT_EQ(port.Write("x"), OUTLIB_ERR_NOT_OPEN);
  port.Receive(4, 0, &result);
  // The port state outranks the time-out: the same zero-wait call on an open file port would
  // report a time-out instead.
  EXPECT_EQ(result, OUTLIB_ERR_NOT_OPEN);
  EXPECT_EQ(OutLibClose(port.handle()), OUTLIB_OK);
  EXPECT_FALSE(std::filesystem::exists(root.File("Testout.txt")));

  ASSERT_EQ(port.Open(), OUTLIB_OK);
  EXPECT_EQ(port.Write("first"), OUTLIB_OK);
  EXPECT_EQ(OutLibClose(port.handle()), OUTLIB_OK);
  EXPECT_EQ(port.Write("late"), OUTLIB_ERR_NOT_OPEN);
  EXPECT_EQ(root.ReadFile("Testout.txt"), "first");

  // The handle stays valid after Close: opening again starts a new job.
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  EXPECT_EQ(port.Write("second"), OUTLIB_OK);
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  // Not "firstsecond": the second Open empties the file.
  EXPECT_EQ(root.ReadFile("Testout.txt"), "second");
}

TEST(ConduitHandles, BadArgumentsAreCodesNotCrashes) {
  DeviceRoot root;
  ScopedPort port(OUTLIB_PORT_FILE, "Testout.txt");
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  unsigned char buffer[4];
  int length = 4;
  EXPECT_EQ(OutLibWrite(port.handle(), nullptr, 3), OUTLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(OutLibWrite(port.handle(), buffer, -1), OUTLIB_ERR_BAD_PARAMETER);
  // A null buffer is refused only when the length claims bytes: length 3 above fails, length 0 is
  // an empty write.
  EXPECT_EQ(OutLibWrite(port.handle(), nullptr, 0), OUTLIB_OK);
  EXPECT_EQ(OutLibRcvData(port.handle(), buffer, nullptr, 0), OUTLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(OutLibRcvData(port.handle(), nullptr, &length, 0), OUTLIB_ERR_BAD_PARAMETER);
  // A negative length is refused and also overwritten with 0, so a caller never takes -5 for a
  // byte count.
  length = -5;
  EXPECT_EQ(OutLibRcvData(port.handle(), buffer, &length, 0), OUTLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(length, 0);
}

TEST(ConduitHandles, TermClosesAnOpenPortAndFreesTheHandle) {
  DeviceRoot root;
  OutLibHandle handle = 0;
  ASSERT_EQ(OutLibInit(&handle, OUTLIB_PORT_FILE, "Testout.txt"), OUTLIB_OK);
  ASSERT_EQ(OutLibOpen(handle), OUTLIB_OK);
  const unsigned char bytes[] = {'a', 'b'};
  ASSERT_EQ(OutLibWrite(handle, bytes, 2), OUTLIB_OK);
  // Term comes without a Close, so it has to finish the job itself before the file is read below.
  EXPECT_EQ(OutLibTerm(handle), OUTLIB_OK);
  EXPECT_EQ(OutLibOpen(handle), OUTLIB_ERR_BAD_HANDLE);
  EXPECT_EQ(root.ReadFile("Testout.txt"), "ab");
}

} // namespace
} // namespace quillory::test
