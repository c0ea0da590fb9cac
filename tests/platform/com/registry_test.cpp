// The registry file in the device root: changes land whole or not at all,
// a damaged file is never overwritten, and a registry that is no regular
// file is refused rather than waited on.
#include "platform/com/com_error.h"
#include "platform/com/registry.h"
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quillory::test;

namespace {

// A failure comes back as the result code in angle brackets, so one comparison checks both success
// and text. Values too long for the 64-byte buffer also come back as a code.
std::string Get(const char* key, const char* name = nullptr) {
  char value[64];
  int length = -1;
  HRESULT hr = qyRegGetValue(key, name, value, sizeof value, &length);
  return SUCCEEDED(hr) ? std::string(value, static_cast<size_t>(length)) : "<" + std::to_string(hr) + ">";
}

std::string ErrorText() {
  char text[1024];
  return qyGetComErrorText(text, sizeof text) >= 0 ? text : "";
}

TEST(Registry, ChangesAreAppliedAsAWholeOrNotAtAll) {
  DeviceRoot root;
  const QyRegOp good[] = {{QY_REG_SET_VALUE, "R\\A", nullptr, "a"},
                          {QY_REG_SET_VALUE, "R\\A", "Named", "n"},
                          {QY_REG_CREATE_KEY, "R\\Empty", nullptr, nullptr}};
  ASSERT_EQ(qyRegApply(good, 3), S_OK);
  EXPECT_EQ(Get("R\\A"), "a");
  // Key and value names are found whatever their case.
  EXPECT_EQ(Get("r\\a", "named"), "n");
  EXPECT_EQ(qyRegKeyExists("R\\Empty"), S_OK);
  // A missing key is S_FALSE, which is a success code, so SUCCEEDED alone cannot tell it from an
  // existing one.
  EXPECT_EQ(qyRegKeyExists("R\\Other"), S_FALSE);

  const std::string before = root.ReadFile("registry.ini");
  // The first operation is valid and would delete R\A; the second has an empty path component. If
  // operations were written one by one, the deletion would already be in the file when the second
  // is refused.
  const QyRegOp bad[] = {{QY_REG_DELETE_TREE, "R\\A", nullptr, nullptr}, {QY_REG_SET_VALUE, "R\\\\B", nullptr, "b"}};
  EXPECT_EQ(qyRegApply(bad, 2), E_INVALIDARG);
  EXPECT_NE(ErrorText().find("R\\\\B"), std::string::npos) << ErrorText();
  // Null data is refused for setting a value, though creating a key or deleting a tree takes it.
  const QyRegOp noValue[] = {{QY_REG_SET_VALUE, "R\\A", nullptr, nullptr}};
  EXPECT_EQ(qyRegApply(noValue, 1), E_INVALIDARG);
  const QyRegOp unknownKind[] = {{99, "R\\A", nullptr, "x"}};
  EXPECT_EQ(qyRegApply(unknownKind, 1), E_INVALIDARG);
  EXPECT_EQ(root.ReadFile("registry.ini"), before);
  // Nothing is left beside the registry and its writers' lock.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) files.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before the comparison.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"registry.ini", "registry.ini.lock"}));
}

TEST(Registry, ValuesThatDoNotFitAreReportedWithTheirLength) {
  DeviceRoot root;
  const std::string longValue(100, 'v');
  QyRegOp op{QY_REG_SET_VALUE, "R\\Long", nullptr, longValue.c_str()};
  ASSERT_EQ(qyRegApply(&op, 1), S_OK);
  char small[10];
  int length = 0;
  EXPECT_EQ(qyRegGetValue("R\\Long", nullptr, small, sizeof small, &length), QY_E_MORE_DATA);
  // The length is that of the whole value, without a terminator, not of what fits in 10 bytes. A
  // caller can use it to size a second attempt.
  EXPECT_EQ(length, 100);
  // A missing value and a missing key give the same code.
  EXPECT_EQ(qyRegGetValue("R\\Long", "missing", small, sizeof small, &length), REGDB_E_KEYMISSING);
  EXPECT_EQ(qyRegGetValue("R\\Nothing", nullptr, small, sizeof small, &length), REGDB_E_KEYMISSING);
}

TEST(Registry, ADamagedFileIsReportedAndNeverOverwritten) {
  DeviceRoot root;
  const std::string damaged = "[R\\A]\n@=\"fine\"\nthis is not a registry line\n";
  root.WriteFile("registry.ini", damaged);
  QyRegOp op{QY_REG_SET_VALUE, "R\\B", nullptr, "b"};
  // The change itself is valid; it fails because the existing file cannot be read. Writing anyway
  // would lose the lines that the parser could not understand.
  EXPECT_EQ(qyRegApply(&op, 1), REGDB_E_READREGDB);
  EXPECT_EQ(ErrorText(), "the registry file " + root.File("registry.ini").string() +
                             " is damaged at line 3: expected [key], @=\"value\" or \"name\"=\"value\"");
  // R\A stands before the broken line, yet it is not served: one bad line makes the whole file
  // unreadable.
  EXPECT_EQ(Get("R\\A"), "<" + std::to_string(REGDB_E_READREGDB) + ">");
  EXPECT_EQ(qyRegKeyExists("R\\A"), REGDB_E_READREGDB);
  EXPECT_EQ(root.ReadFile("registry.ini"), damaged);
}

TEST(Registry, AWriterGivesUpAfterFiveSecondsWhenAnotherHoldsTheLock) {
  DeviceRoot root;
  QyRegOp op{QY_REG_SET_VALUE, "R\\A", nullptr, "first"};
  // This first change also creates the lock file, which the open below needs because it does not
  // pass O_CREAT.
  ASSERT_EQ(qyRegApply(&op, 1), S_OK);
  const std::string before = root.ReadFile("registry.ini");

  // Another writer holds the lock (a lock of its own open file, as another
  // process would) and does not let go.
  const int held = open(root.File("registry.ini.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // flock belongs to the open file description, so this lock blocks qyRegApply even within one
  // process. LOCK_NB makes the test fail at once, rather than hang, if the lock is already taken.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  {
    SleepRecorder sleeps;
    QyRegOp change{QY_REG_SET_VALUE, "R\\A", nullptr, "second"};
    EXPECT_EQ(qyRegApply(&change, 1), REGDB_E_WRITEREGDB);
    EXPECT_EQ(ErrorText(), "cannot lock the registry file " + root.File("registry.ini").string() +
                               ": another program has been changing it for 5 seconds");
    // Adds up the recorded waits, so the limit is checked as a total and the length of the single
    // waits is free to change.
    uint32_t waited = 0;
    for (uint32_t ms : sleeps.sleeps()) waited += ms;
    EXPECT_EQ(waited, 5000u);
  }
  EXPECT_EQ(root.ReadFile("registry.ini"), before);
  // The lock is still held here, so this also shows that readers do not wait for a writer's lock.
  EXPECT_EQ(Get("R\\A"), "first");

  // Once it lets go, the next change goes through.
  close(held);
  // Closing the descriptor released the lock. The lock file itself stays, and its mere presence
  // must not stop a writer.
  QyRegOp after{QY_REG_SET_VALUE, "R\\A", nullptr, "third"};
  EXPECT_EQ(qyRegApply(&after, 1), S_OK);
  EXPECT_EQ(Get("R\\A"), "third");
}

TEST(Registry, ARegistryThatIsNoRegularFileIsRefused) {
  DeviceRoot root;
  // Opening a FIFO for reading normally blocks until a writer appears, so without the refusal this
  // test would hang instead of failing.
  ASSERT_EQ(mkfifo(root.File("registry.ini").c_str(), 0600), 0);
  EXPECT_EQ(qyRegKeyExists("R"), REGDB_E_READREGDB);
  EXPECT_NE(ErrorText().find("is not a regular file"), std::string::npos) << ErrorText();
  QyRegOp op{QY_REG_SET_VALUE, "R\\B", nullptr, "b"};
  // A change reports the read error as well, since it has to read the registry before writing it.
  EXPECT_EQ(qyRegApply(&op, 1), REGDB_E_READREGDB);
}

TEST(Registry, AMissingFileIsAnEmptyRegistry) {
  DeviceRoot root;
  EXPECT_EQ(qyRegKeyExists("R"), S_FALSE);
  char path[4096];
  ASSERT_GT(qyRegistryPath(path, sizeof path), 0);
  EXPECT_EQ(std::string(path), root.File("registry.ini").string());
  // Four bytes cannot hold the path, and the call reports that as -1 instead of a shortened
  // length.
  EXPECT_EQ(qyRegistryPath(path, 4), -1);
}

} // namespace
