// The platform layer's core services.
#include "platform/code_page.h"
#include "platform/loader.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/string_list.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

using namespace quillory;
using namespace quillory::test;

namespace {

TEST(Loader, DllAndSoNamesFindTheSameLibraryNextToThePlatform) {
  QyLibrary plain = qyLoadLibrary("test-driver-minimal");
  QyLibrary dll = qyLoadLibrary("test-driver-minimal.dll");
  QyLibrary upper = qyLoadLibrary("test-driver-minimal.DLL");
  QyLibrary so = qyLoadLibraryW(u"test-driver-minimal.so");
  // The comparisons below would also hold if all four loads had failed and given null, so one
  // handle is checked first.
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain, dll);
  EXPECT_EQ(plain, upper);
  EXPECT_EQ(plain, so);
  EXPECT_NE(qyGetProcAddress(plain, "PrnOpenByConfig"), nullptr);
  // The minimal driver lacks this optional entry; a lookup that finds nothing answers null, and
  // the library stays usable.
  EXPECT_EQ(qyGetProcAddress(plain, "PrnSetOption"), nullptr);
  // The four handles are equal, but each load took its own hold on the library and needs its own
  // free.
  for (QyLibrary l : {plain, dll, upper, so}) EXPECT_EQ(qyFreeLibrary(l), 0);
}

TEST(Loader, FailuresLeaveACodeWithADescription) {
  struct Case {
    const char* name;
    uint32_t code;
  } cases[] = {{"no-such-library.dll", QY_ERROR_MOD_NOT_FOUND}, {"", QY_ERROR_MOD_NOT_FOUND}};
  for (const auto& c : cases) {
    EXPECT_EQ(qyLoadLibrary(c.name), nullptr);
    EXPECT_EQ(qyGetLastError(), c.code);
    WCHAR text[512];
    ASSERT_GT(qyFormatErrorMessage(qyGetLastError(), text, 512), 0);
    // rfind with position 0 tests only the start of the text, so the loader may add details after
    // the sentence.
    EXPECT_EQ(ToUtf8(WideView(text)).rfind("The specified module could not be found.", 0), 0u);
  }
  // A file that exists but is no library.
  DeviceRoot root;
  root.WriteFile("bogus.so", "not an ELF file");
  // The file is written as bogus.so but asked for as bogus.dll, so the change of suffix must work
  // for full paths too. The error must then say bad format, not missing module.
  std::string path = root.File("bogus.dll").string();
  EXPECT_EQ(qyLoadLibrary(path.c_str()), nullptr);
  EXPECT_EQ(qyGetLastError(), static_cast<uint32_t>(QY_ERROR_BAD_EXE_FORMAT));
  WCHAR text[8];
  EXPECT_EQ(qyFormatErrorMessage(123456, text, 8), 0); // no description for unknown codes
}

TEST(Paths, DevicePathsLiveUnderTheRootAndHostPathsStay) {
  DeviceRoot root;
  // A bare name and a name with a leading backslash both land under the root, with backslashes
  // turned into slashes: \QYTTemp\a.doc becomes QYTTemp/a.doc there. A leading forward slash marks
  // a host path, which passes unchanged.
  struct Case {
    const char* device;
    std::string host;
  } cases[] = {
      {"prnt.cfg", root.path().string() + "/prnt.cfg"},
      {"\\DBTempConvtx.bmp", root.path().string() + "/DBTempConvtx.bmp"},
      {"\\QYTTemp\\a.doc", root.path().string() + "/QYTTemp/a.doc"},
      {"/tmp/x.txt", "/tmp/x.txt"},
  };
  for (const auto& c : cases) {
    char out[4096];
    ASSERT_GT(qyResolvePath(c.device, out, sizeof out), 0) << c.device;
    EXPECT_EQ(std::string(out), c.host);
  }
  char small[4];
  // A result that does not fit is reported as -1, so a caller never takes a shortened path for a
  // real one.
  EXPECT_EQ(qyResolvePath("prnt.cfg", small, sizeof small), -1);
  char folder[4096];
  ASSERT_GT(qySpecialFolder(QY_FOLDER_PERSONAL, folder, sizeof folder), 0);
  EXPECT_EQ(std::string(folder), root.path().string() + "/My Documents");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(Settings, ReadWriteAndMissingKeys) {
  DeviceRoot root;
  char value[64];
  // For a missing key the return value is -1, yet the buffer receives the fallback. Callers can
  // use the buffer either way and need the return value only to learn where the text came from.
  EXPECT_EQ(qyGetPlatformSetting("ports", "COM1", "/dev/ttyS0", value, sizeof value), -1);
  EXPECT_STREQ(value, "/dev/ttyS0");
  ASSERT_EQ(qySetPlatformSetting("ports", "COM1", "/dev/pts/9"), 0);
  ASSERT_EQ(qySetPlatformSetting("tcp", "connect_timeout_ms", "100"), 0);
  ASSERT_EQ(qySetPlatformSetting("ports", "default", "/dev/usb/lp0"), 0);
  ASSERT_EQ(qySetPlatformSetting("ports", "COM1", "/dev/pts/3"), 0);
  // Section and key are matched without regard to case. The return value is the length of the
  // value, 10 for /dev/pts/3.
  EXPECT_EQ(qyGetPlatformSetting("PORTS", "com1", nullptr, value, sizeof value), 10);
  EXPECT_STREQ(value, "/dev/pts/3");
  EXPECT_EQ(qyGetPlatformSetting("ports", "default", nullptr, value, sizeof value), 12);
  EXPECT_EQ(qyGetPlatformSetting("tcp", "connect_timeout_ms", nullptr, value, sizeof value), 3);
  // The key "default" was set after [tcp] already existed, yet it stands at the end of [ports].
  // The second write of COM1 replaced its line and added no other.
  EXPECT_EQ(root.ReadFile("platform.ini"), "[ports]\nCOM1=/dev/pts/3\ndefault=/dev/usb/lp0\n[tcp]\nconnect_timeout_ms=100\n");
}

TEST(Settings, AProcessOverrideComesBeforeTheFileAndLeavesItAlone) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("ports", "COM1", "/dev/pts/3"), 0);
  const std::string file = root.ReadFile("platform.ini");
  // The override is stored under "Ports" and read back as "ports", so overrides follow the same
  // case rule as the file.
  ASSERT_EQ(qyOverridePlatformSetting("Ports", "COM1", "/dev/ttyUSB0"), 0);
  ASSERT_EQ(qyOverridePlatformSetting("spooler", "command", "lp -o raw -d office"), 0);
  char value[64];
  EXPECT_EQ(qyGetPlatformSetting("ports", "com1", nullptr, value, sizeof value), 12);
  EXPECT_STREQ(value, "/dev/ttyUSB0");
  EXPECT_EQ(qyGetPlatformSetting("SPOOLER", "Command", nullptr, value, sizeof value), 19);
  EXPECT_STREQ(value, "lp -o raw -d office");
  EXPECT_EQ(root.ReadFile("platform.ini"), file);
  // Removed, the file's value is read again; a missing name is refused.
  ASSERT_EQ(qyOverridePlatformSetting("ports", "COM1", nullptr), 0);
  ASSERT_EQ(qyOverridePlatformSetting("spooler", "command", nullptr), 0);
  EXPECT_EQ(qyGetPlatformSetting("ports", "COM1", nullptr, value, sizeof value), 10);
  EXPECT_STREQ(value, "/dev/pts/3");
  EXPECT_EQ(qyOverridePlatformSetting("", "COM1", "x"), -1);
  EXPECT_EQ(qyOverridePlatformSetting("ports", nullptr, "x"), -1);
}

TEST(Waits, ThePercentSettingScalesEveryWaitAndBadValuesKeepItWhole) {
  DeviceRoot root;
  EXPECT_EQ(qyWaitLength(17600), 17600u); // no platform.ini
  // A wait is milliseconds * percent / 100, so 1100 at 50 gives 550. Percentages from 0 to 10000
  // count; 10001, -5, words, an empty value, "5 0" and "50%" all leave the wait whole. At 20
  // percent the largest wait has a product of 85899345900, which needs more than 32 bits before
  // the division gives 858993459. At 200 percent the result stops at the largest 32-bit value and
  // does not wrap.
  struct Case {
    const char* value;
    uint32_t milliseconds, expected;
  } cases[] = {
      {"0", 17600, 0},          {"50", 1100, 550},        {"1", 1100, 11},
      {"100", 1100, 1100},      {"250", 1000, 2500},      {"10000", 1000, 100000},
      {"0   ; skip the waits", 1100, 0},                   {"10001", 1000, 1000},
      {"-5", 1000, 1000},       {"fast", 1000, 1000},     {"", 1000, 1000},
      {"5 0", 1000, 1000},      {"50%", 1000, 1000},      {"20", 4294967295u, 858993459},
      {"200", 4294967295u, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(qySetPlatformSetting("waits", "percent", c.value), 0);
    EXPECT_EQ(qyWaitLength(c.milliseconds), c.expected);
  }
  // With the waits skipped, a sheet's 17.6 seconds pass at once; a recording
  // sleeper still hears the length that was asked for.
  ASSERT_EQ(qySetPlatformSetting("waits", "percent", "0"), 0);
  qySleep(17600);
  // The recorder is created after the long sleep, so its list holds the 1100 alone.
  SleepRecorder sleeps;
  qySleep(1100);
  EXPECT_EQ(sleeps.sleeps(), std::vector<uint32_t>{1100});
}

// The example platform.ini of the README, exactly as it stands there: the
// first indented block of its section on files and settings.
std::string ReadmeSettingsExample() {
  std::ifstream readme(QY_SOURCE_DIR "/README.md");
  std::string line, example;
  bool found = false;
  while (std::getline(readme, line)) {
    // Lines are skipped up to and including the heading, since the continue also covers the line
    // that sets the flag.
    if (!found) {
      found = line.rfind("## Files and settings", 0) == 0;
      continue;
    }
    const bool indented = line.rfind("    ", 0) == 0;
    if (indented) {
      example += line.substr(4) + "\n";
    } else if (!example.empty()) {
      // Unindented lines before the block are passed over because the example is still empty; the
      // first one after it ends the block. An empty line inside the block would end it too, as it
      // lacks the four leading spaces.
      break;
    }
  }
  return example;
}

TEST(Settings, TheReadmeExampleReadsWithoutItsComments) {
  DeviceRoot root;
  const std::string example = ReadmeSettingsExample();
  // An unreadable README, a renamed heading or a block cut short before [spooler] stops the test
  // here, ahead of a row of puzzling value mismatches.
  ASSERT_NE(example.find("[spooler]"), std::string::npos) << "README example not found";
  root.WriteFile("platform.ini", example);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"ports", "COM1", "/dev/ttyUSB0"},      {"ports", "COM2", "/dev/rfcomm0"},
      {"ports", "default", "/dev/usb/lp0"},   {"tcp", "connect_timeout_ms", "5000"},
      {"tcp", "write_timeout_ms", "30000"},   {"spooler", "command", "lp -o raw"},
      {"text", "codepage", "WINDOWS-1252"},   {"waits", "percent", "100"},
  };
  for (const auto& c : cases) {
    char value[256];
    // The length is checked as well as the text, so blanks or a comment left on the end of a value
    // would show in both.
    EXPECT_EQ(qyGetPlatformSetting(c.section, c.key, nullptr, value, sizeof value),
              static_cast<int>(std::strlen(c.value)))
        << c.key;
    EXPECT_STREQ(value, c.value);
  }
}

TEST(Settings, CommentsAfterValuesAndEscapedMarks) {
  // A mark opens a comment only at the start of the value or after a blank, so "a;b#c" stays whole
  // while "value ; a comment" is cut and trimmed to "value". A backslash before a mark keeps the
  // mark and is itself dropped: the file text \#1 reads as #1. Elsewhere a backslash is ordinary
  // text.
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"key=value ; a comment", "value"},
      {"key=value # a comment", "value"},
      {"key=value\t; after a tab", "value"},
      {"key = spaced out   ", "spaced out"},
      {"key=a;b#c", "a;b#c"},                        // inside a word: part of the value
      {"key=lp -d office \\; echo", "lp -d office ; echo"},  // escaped after a space
      {"key=\\#1 ; first", "#1"},
      {"key= ; nothing but a comment", ""},
      {"key=;nothing", ""},
      {"key=back\\slash", "back\\slash"},            // other backslashes stay
  };
  for (const auto& c : cases) {
    // A new root for each case means that no line from an earlier case can answer the lookup.
    DeviceRoot root;
    // The commented-out key comes first, so a reader that missed the comment mark would find the
    // wrong line.
    root.WriteFile("platform.ini", std::string("[s] ; the section\n; key=commented out\n") + c.line + "\n");
    char value[64];
    // The fallback keeps an empty value apart from a missing key: "key=;nothing" must give length
    // 0 and an empty text, not the word "fallback".
    EXPECT_EQ(qyGetPlatformSetting("s", "key", "fallback", value, sizeof value), static_cast<int>(std::strlen(c.value)))
        << c.line;
    EXPECT_STREQ(value, c.value) << c.line;
  }
}

TEST(Settings, WrittenValuesReadBackAndKeepTheLinesComment) {
  DeviceRoot root;
  root.WriteFile("platform.ini", "[ports]\nCOM1=/dev/ttyUSB0   ; the adapter\n");
  ASSERT_EQ(qySetPlatformSetting("ports", "COM1", "/dev/ttyUSB1"), 0);
  // Both marks follow a blank, so without the added backslashes the value would read back as
  // "run". The file must hold them and the reader must take them off again.
  ASSERT_EQ(qySetPlatformSetting("spooler", "command", "run ; this #too"), 0);
  EXPECT_EQ(root.ReadFile("platform.ini"),
            "[ports]\nCOM1=/dev/ttyUSB1   ; the adapter\n[spooler]\ncommand=run \\; this \\#too\n");
  char value[64];
  ASSERT_GT(qyGetPlatformSetting("spooler", "command", nullptr, value, sizeof value), 0);
  EXPECT_STREQ(value, "run ; this #too");
  ASSERT_GT(qyGetPlatformSetting("ports", "COM1", nullptr, value, sizeof value), 0);
  EXPECT_STREQ(value, "/dev/ttyUSB1");
}

TEST(CodePage, Windows1252BothWays) {
  const std::u16string wide = u"A\x00E9\x20AC\x201C\x4E2D";
  // The last character has no place in Windows-1252 and becomes a question mark, so this direction
  // can lose text.
  EXPECT_EQ(ToCodePage(wide), std::string("A\xE9\x80\x93?"));
  EXPECT_EQ(FromCodePage("A\xE9\x80\x93\x81"), std::u16string(u"A\x00E9\x20AC\x201C\x0081"));
  // All 256 bytes must survive the trip through wide text, including NUL and the bytes that the
  // code page leaves unassigned. That works because an unassigned byte maps to the character of
  // the same number, as 0x81 does above.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(ToCodePage(FromCodePage(one)), one) << b;
  }
  EXPECT_STREQ(qyDefaultCodePage(), "WINDOWS-1252");
}

TEST(StringList, AppendsCopiesAndAnswersOutOfRange) {
  QyStringList* list = qyStringListCreate();
  std::u16string text = u"Letter";
  qyStringListAppend(list, text.c_str());
  // Changing the source after the append shows that the list keeps its own copy of the text.
  text[0] = u'X';
  qyStringListAppend(list, u"A4");
  EXPECT_EQ(qyStringListCount(list), 2);
  EXPECT_EQ(std::u16string(qyStringListAt(list, 0)), u"Letter");
  EXPECT_EQ(qyStringListAt(list, 2), nullptr);
  EXPECT_EQ(qyStringListAt(list, -1), nullptr);
  qyStringListDestroy(list);
  QyString* s = qyStringCreate();
  // A new string reads as empty text, not null, so callers need no check before the first set.
  EXPECT_EQ(std::u16string(qyStringGet(s)), u"");
  qyStringSet(s, u"Star DP8430");
  EXPECT_EQ(std::u16string(qyStringGet(s)), u"Star DP8430");
  qyStringDestroy(s);
}

TEST(MessageBox, WithoutAHookWritesToStandardErrorAndAnswersTheDefault) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qyMessageBox(u"Printer is offline", u"Quillory", QY_MB_OK), QY_IDOK);
  EXPECT_EQ(qyMessageBox(u"Retry?", u"Quillory", QY_MB_YESNO), QY_IDYES);
  // The extra 0x100 moves the default answer of the same box from Yes to No.
  EXPECT_EQ(qyMessageBox(u"Retry?", u"Quillory", QY_MB_YESNO | 0x100), QY_IDNO);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Quillory: Printer is offline\nQuillory: Retry?\nQuillory: Retry?\n");
  // The capture has ended by now; while the recorder lives, boxes go to its list.
  MessageBoxRecorder recorder;
  qyMessageBox(u"x", u"T", QY_MB_OK);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].title, "T");
}

} // namespace
