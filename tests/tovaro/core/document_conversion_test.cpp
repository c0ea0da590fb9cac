// The conversion dialog's worker against the real conversion server on
// loopback: documents converted under the default account, the progress
// texts, Cancel during the upload and the download, a refused login, a
// server that is not there, no default account, and the download folder
// cleared afterwards.
#include "platform/text.h"
#include "tests/support/conversion_server_fixture.h"
#include "tests/support/document_writers.h"
#include "tests/support/test_support.h"
#include "tovaro/core/account_store.h"
#include "tovaro/core/document_conversion.h"
#include "tovaro/core/document_dispatch.h"
#include "tovaro/core/download_cleanup.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/user_requests.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

using namespace quillory;
using namespace quillory::test;
using namespace quillory::tovaro;
namespace fs = std::filesystem;

namespace {

// Dialog 143 as a test sees it: what it was told, and a user who presses
// Cancel (and answers Yes) at a chosen moment.
class RecordingView : public ConversionView {
public:
  // Run points this at its own local conversion before the worker starts, so it is valid only
  // while Run is active.
  DocumentConversion* conversion = nullptr;
  int hiddenPolls = 0; // IsShown answers false this many times first
  bool cancelWhileSending = false;
  bool cancelWhileReceiving = false;

  std::vector<std::string> statuses, messages, counters, sizes, headings;
  std::string fileName;
  uint32_t range = 0, position = 0;
  int finished = 0;

  // The old value is compared and then lowered: starting from 3, the calls see 3, 2 and 1 and
  // answer false, then 0 and answer true. Later calls go below zero and stay true.
  bool IsShown() override { return hiddenPolls-- <= 0; }
  void ShowFileName(const std::u16string& name) override { fileName = ToUtf8(name); }
  void ShowStatus(const std::u16string& text) override { statuses.push_back(ToUtf8(text)); }
  // Heading, range and size text are optional and recorded only when present, while position and
  // counter come with every update. The lists therefore show how often each part was really sent.
  void ShowProgress(const ProgressUpdate& update) override {
    if (update.heading) headings.push_back(ToUtf8(*update.heading));
    if (update.range) range = *update.range;
    position = update.position;
    counters.push_back(ToUtf8(update.counter));
    if (update.sizeText) sizes.push_back(ToUtf8(*update.sizeText));
    // rfind from position 0 is a starts-with test. The counter text is what tells the two
    // directions apart here.
    const bool receiving = update.counter.rfind(u"Bytes Recvd", 0) == 0;
    // The first update of a transfer has position 0. Waiting for more than that puts the cancel in
    // the middle of the transfer, after some bytes have moved.
    if (update.position > 0 && (receiving ? cancelWhileReceiving : cancelWhileSending)) conversion->RequestCancel();
  }
  void ShowMessage(const std::u16string& text) override { messages.push_back(ToUtf8(text)); }
  // Counted, not just flagged, so Run can check that it is called exactly once.
  void Finish() override { ++finished; }
};

// The general message that follows the specific reason whenever a conversion fails.
const std::string kFailed = ToUtf8(kConversionFailed);

class Conversion : public ::testing::Test {
protected:
  // The ini file is written before the store opens. The user is created on the real server, and
  // the id it returns goes into every account added later.
  void SetUp() override {
    root_.WriteFile("platform.ini", "[accounts]\npassword_key=Kx7-pQ2#zR9\n");
    ServerSettings settings = server_.ClientSettings();
    ASSERT_EQ(CreateServerUser(settings, u"handheld", u"user-pass", &userId_), 0) << settings.lastDetail;
    ASSERT_TRUE(store_.Open());
  }
  // Add returns the new record's index, which WritePassword needs, or a negative value on failure.
  // An empty string from WritePassword means success. A failed ASSERT leaves only this helper, not
  // the test that called it.
  void AddAccount(const std::u16string& name, uint16_t port, const std::u16string& password, int isDefault = 1) {
    const AccountRecord record{store_.NextId(), name, u"127.0.0.1", port, u"admin", userId_, u"handheld", isDefault};
    const int at = store_.Add(record);
    ASSERT_GE(at, 0);
    ASSERT_EQ(store_.WritePassword(password, at), "");
  }
  // Runs the worker on a thread of its own, as the dialog does.
  bool Run(const std::string& name, const std::string& content, uint16_t type) {
    root_.WriteFile(name, content);
    DocumentConversion conversion(FromUtf8(root_.File(name).string()), type, view_, store_);
    // Makes every run in a test use the fixture's own version check.
    conversion.adjustSettings = [this](ServerSettings& s) { s.versionCheck = &versionCheck_; };
    view_.conversion = &conversion;
    std::thread worker([&] { conversion.Run(); });
    // The join comes before any result is read, so the test thread and the worker never touch
    // view_ or the conversion at the same time.
    worker.join();
    // Copied out because the conversion is destroyed when Run returns.
    converted_ = conversion.convertedFiles();
    detail_ = conversion.detail();
    // Checked for failed and cancelled runs too. A test that runs twice must reset view_ first, or
    // the count would be 2.
    EXPECT_EQ(view_.finished, 1);
    return conversion.succeeded();
  }
  bool DownloadFolderExists() const { return fs::exists(root_.path() / "QYTTemp"); }
  // A missing folder counts as empty. The {} is the end iterator, so distance gives the number of
  // entries.
  size_t FilesInDownloadFolder() const {
    std::error_code error;
    if (!DownloadFolderExists()) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(root_.path() / "QYTTemp", error), {}));
  }
  // Twenty pages of twenty lines give 400 lines of about 37 characters, enough text for a transfer
  // to be interrupted partway.
  static std::string LongPdf() {
    std::vector<std::vector<std::string>> pages;
    for (int p = 0; p < 20; ++p)
      pages.push_back(std::vector<std::string>(20, "page " + std::to_string(p) + " holds lines of text to convert"));
    return MakePdf(pages);
  }

  // Members are built from the top down and destroyed in reverse, so the server goes before the
  // sleep recorder and the device root it was built after. gtest makes a new set for each test.
  DeviceRoot root_;
  SleepRecorder sleeps_;
  ConversionServerFixture server_;
  VersionCheck versionCheck_;
  AccountStore store_;
  RecordingView view_;
  int32_t userId_ = 0;
  std::vector<std::u16string> converted_;
  std::string detail_;
};

TEST_F(Conversion, ConvertsUnderTheDefaultAccountIntoTheDownloadFolder) {
  // A second account that is not the default and points to another port. If the worker took the
  // first account instead of the default one, the conversion would fail.
  AddAccount(u"Other", 1, u"x", 0);
  AddAccount(u"Shop", server_.port(), u"s3cret-pass");
  view_.hiddenPolls = 3; // the worker waits for the dialog to show

  ASSERT_TRUE(Run("invoice.pdf", MakePdf({{"Invoice 1042", "Total due"}}), kConvertPdfDocument))
      << detail_ << " " << ::testing::PrintToString(view_.messages);
  // The reported path starts at the device root and uses backslashes; the same file is found below
  // root_ with the host's separators.
  EXPECT_EQ(converted_, std::vector<std::u16string>{u"\\QYTTemp\\invoice.txt"});
  EXPECT_EQ(root_.ReadFile("QYTTemp/invoice.txt"), "Invoice 1042\nTotal due\n");
  EXPECT_TRUE(view_.messages.empty()) << ::testing::PrintToString(view_.messages);
  EXPECT_EQ(view_.fileName, "invoice.pdf");
  ASSERT_GE(view_.statuses.size(), 2u);
  EXPECT_EQ(view_.statuses.front(), "Connect attempt [1]...");
  EXPECT_EQ(view_.statuses.back(), "Connected!");
  EXPECT_EQ(view_.headings, std::vector<std::string>{"Downloading converted document..."});
  // "Invoice 1042" and its newline are 13 bytes, "Total due" and its newline 10, together 23. The
  // counter, size line, range and position must all agree on that.
  EXPECT_EQ(view_.counters.back(), "Bytes Recvd - 23");
  EXPECT_EQ(view_.sizes.back(), "File Size: 23 Bytes");
  EXPECT_EQ(view_.range, 23u);
  EXPECT_EQ(view_.position, 23u);
  const auto polls = sleeps_.sleeps();
  // One 100 ms wait for each of the three times IsShown answered false. Counting by length leaves
  // out other waits.
  EXPECT_EQ(std::count(polls.begin(), polls.end(), 100u), 3);

  // A Word document; the earlier file of another name stays until cleared.
  view_ = RecordingView();
  // The same account and folder serve a second run, now with a fresh view that is shown at once.
  // Word documents come back as .psw, and only the paragraph is compared, not the whole markup.
  ASSERT_TRUE(Run("letter.doc", MakeWordDocument({"Hello from Word"}), kConvertWordDocument)) << detail_;
  EXPECT_EQ(converted_, std::vector<std::u16string>{u"\\QYTTemp\\letter.psw"});
  EXPECT_NE(root_.ReadFile("QYTTemp/letter.psw").find("<p>Hello from Word</p>"), std::string::npos);
  EXPECT_EQ(view_.counters.front(), "Bytes Sent - 0");

  ClearDownloadFolder();
  EXPECT_FALSE(DownloadFolderExists());
  ClearDownloadFolder(); // nothing there: nothing happens
}

// Both directions must end alike: the cancel text, then the general failure, no converted files
// and nothing left on disk.
TEST_F(Conversion, CancelDuringTheUploadOrTheDownloadEndsWithTheFailureMessage) {
  AddAccount(u"Shop", server_.port(), u"s3cret-pass");
  const std::string pdf = LongPdf();
  // Guards the test itself: a document sent in a single step might leave no moment to cancel.
  ASSERT_GT(pdf.size(), 10000u);
  for (const bool sending : {true, false}) {
    SCOPED_TRACE(sending ? "upload" : "download");
    view_ = RecordingView();
    view_.cancelWhileSending = sending;
    view_.cancelWhileReceiving = !sending;
    EXPECT_FALSE(Run("long.pdf", pdf, kConvertPdfDocument));
    EXPECT_EQ(view_.messages, (std::vector<std::string>{"User Cancelled Operation", kFailed}));
    EXPECT_TRUE(converted_.empty());
    // The heading arrives with the first download update. A cancelled upload therefore has none,
    // while a cancelled download has already shown it.
    EXPECT_EQ(view_.headings.empty(), sending);
    EXPECT_EQ(FilesInDownloadFolder(), 0u) << "no partial file";
    ClearDownloadFolder();
    EXPECT_FALSE(DownloadFolderExists());
  }
}

// Three failures run one after another on the same store, each changing the account left by the
// one before. Each has its own first message, followed by the same general one.
TEST_F(Conversion, ARefusedLoginAMissingServerAndNoAccountAreToldToTheUser) {
  AddAccount(u"Shop", server_.port(), u"wrong-pass");
  EXPECT_FALSE(Run("a.pdf", MakePdf({{"x"}}), kConvertPdfDocument));
  EXPECT_EQ(view_.messages, (std::vector<std::string>{"Server authorization failed", kFailed}));

  // Nothing listens on the port: 30 attempts, half a second apart.
  int closed = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(closed);
  // Removes the only account, so "Gone" becomes record 0, which the last part of the test relies
  // on.
  store_.Delete(0);
  AddAccount(u"Gone", ntohs(address.sin_port), u"s3cret-pass");
  view_ = RecordingView();
  EXPECT_FALSE(Run("a.pdf", MakePdf({{"x"}}), kConvertPdfDocument));
  ASSERT_FALSE(view_.statuses.empty());
  EXPECT_EQ(view_.statuses.front(), "Connect attempt [1]...");
  EXPECT_NE(std::find(view_.statuses.begin(), view_.statuses.end(), "Connect attempt [30]..."), view_.statuses.end());
  EXPECT_EQ(view_.statuses.back(), "Failed to connect");
  EXPECT_EQ(view_.messages, (std::vector<std::string>{ResultText(kResultCannotConnect), kFailed}));
  const auto waits = sleeps_.sleeps();
  // At least 29 are the gaps between 30 attempts. A further wait after the last attempt is
  // accepted here as well.
  EXPECT_GE(std::count(waits.begin(), waits.end(), 500u), 29);

  // No default account.
  store_.SetDefault(-1);
  // The record is copied, changed and written back. Clearing its own flag as well as calling
  // SetDefault(-1) leaves no trace of a default account.
  AccountRecord gone = *store_.Get(0);
  gone.isDefault = 0;
  store_.Update(gone);
  view_ = RecordingView();
  EXPECT_FALSE(Run("a.pdf", MakePdf({{"x"}}), kConvertPdfDocument));
  EXPECT_EQ(view_.messages, (std::vector<std::string>{"No configurations present", kFailed}));
  EXPECT_TRUE(view_.statuses.empty()) << "no connection is tried";
}

// Needs no server or store, so it is a plain TEST without the fixture.
TEST(ConversionTexts, TheSizeLineAndThePathSplit) {
  const struct {
    uint32_t total;
    const char* text;
  } sizes[] = {{2048, "File Size: 2 KBytes"}, {999, "File Size: 999 Bytes"}, {12000, "File Size: 11 KBytes"},
               {900, "File Size: 900 Bytes"}, {1000, "File Size: 0 KBytes"}, {0, "File Size: 0 Bytes"}};
  // Up to 999 the size is shown in bytes, from 1000 in KBytes. The division is by 1024 and drops
  // the fraction: 12000 gives 11 and 1000 gives 0.
  for (const auto& s : sizes) EXPECT_EQ(ToUtf8(FileSizeText(s.total)), s.text);

  // Sending sets the range once; receiving on the first file and whenever
  // the file's size changes.
  ProgressTexts texts;
  // The values are the file name, the bytes done, the total and whether the file is being
  // received. One ProgressTexts serves all the calls, because each answer depends on the ones
  // before.
  ProgressUpdate u = texts.Next({u"a.doc", 0, 12000, false});
  EXPECT_EQ(u.range, 12000u);
  EXPECT_EQ(ToUtf8(*u.sizeText), "File Size: 11 KBytes");
  EXPECT_EQ(ToUtf8(u.counter), "Bytes Sent - 0");
  // The file and total are as before, so only position and counter are filled in.
  u = texts.Next({u"a.doc", 5000, 12000, false});
  EXPECT_FALSE(u.range);
  EXPECT_FALSE(u.sizeText);
  EXPECT_EQ(u.position, 5000u);
  // The change from sending to receiving brings the heading, and the range is set again for the
  // new total of 900.
  u = texts.Next({u"a.psw", 0, 900, true});
  EXPECT_EQ(ToUtf8(*u.heading), "Downloading converted document...");
  EXPECT_EQ(u.range, 900u);
  EXPECT_EQ(ToUtf8(*u.sizeText), "File Size: 900 Bytes");
  u = texts.Next({u"a.psw", 900, 900, true});
  EXPECT_FALSE(u.heading);
  EXPECT_FALSE(u.range);
  EXPECT_EQ(ToUtf8(u.counter), "Bytes Recvd - 900");
  // A second file is received with a total of 2048 instead of 900. The range follows, but the
  // heading is not repeated, as the download has already begun.
  u = texts.Next({u"b.psw", 0, 2048, true});
  EXPECT_FALSE(u.heading);
  EXPECT_EQ(u.range, 2048u);

  const struct {
    std::u16string path, folder, name;
  } paths[] = {{u"\\My Documents\\a.doc", u"\\My Documents\\", u"a.doc"},
               {u"/home/me/x\\y/b.pdf", u"/home/me/x\\y/", u"b.pdf"},
               {u"c.pdf", u"", u"c.pdf"}};
  // The cut comes after the last separator, which stays with the folder. In the second path that
  // is a slash, so the earlier backslash is left inside the folder part. Without a separator the
  // folder is empty.
  for (const auto& p : paths) {
    const auto [folder, name] = SplitDocumentPath(p.path);
    EXPECT_EQ(folder, p.folder);
    EXPECT_EQ(name, p.name);
  }
}

} // namespace
