// The client's requests against a server that misbehaves on purpose: file
// names that leave the download folder, sizes and counts it cannot mean,
// stalls, connections closed inside a record, wrong replies. Each gives its
// result, writes nothing outside the download folder and leaves no partial
// file.
#include "tests/support/test_support.h"
#include "tests/tovaro/core/memory_transport.h"
#include "tests/tovaro/core/scripted_server.h"
#include "tests/tovaro/core/session_events.h"
#include "tovaro/core/link/byte_order.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/translate_document.h"
#include "tovaro/core/user_requests.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <set>

using namespace quillory;
using namespace quillory::test;
namespace fs = std::filesystem;
namespace wire = quillory::tovaro::wire;

namespace {

// Both ends use this key: the scripted server is built with it, Settings gives it to the client,
// and records sealed by hand in a test use it too. So a failure comes from the scripted
// misbehaviour and not from keys that differ.
const std::string kPassword = "hostile-key";

// Waits until the client closed its end (at most 10 s).
void WaitForClose(ScriptedPeer& peer) {
  // Receives bytes that are read only to be dropped, so that leftover client data does not hide
  // the end of the stream behind it.
  char sink[4096];
  // 200 rounds of at most 50 ms give the 10 s. Arriving data ends a round early, so a client that
  // keeps sending can use up the rounds sooner.
  for (int i = 0; i < 200; ++i) {
    pollfd p{peer.fd(), POLLIN, 0};
    // poll also reports a hang-up as readable. The read then gives 0 for an orderly close or -1
    // for a reset, and both end the wait.
    if (::poll(&p, 1, 50) > 0 && ::read(peer.fd(), sink, sizeof sink) <= 0) return;
  }
}

// Fixture for one client against one scripted server at a time. A test builds the server first,
// because Settings needs its port, then makes the request and compares the result with what
// events_, detail_ and the files under root_ show. All of these live for the whole test, so a test
// that loops over cases has to clear whatever it compares as a whole.
class HostileServer : public ::testing::Test {
protected:
  void SetUp() override {
    // Only the path is set here; the folder is not created. It lies two levels below the root, so
    // a name like "../evil.txt" would end up in "inbox", where FilesWritten still sees it.
    download_ = root_.path() / "inbox" / "QYTTemp";
    root_.WriteFile("doc.pdf", std::string(300, 'p'));
  }

  tovaro::ServerSettings Settings(const ScriptedServer& server) {
    tovaro::ServerSettings settings;
    settings.host = u"127.0.0.1";
    settings.port = server.port();
    settings.login = u"admin";
    settings.password = FromUtf8(kPassword);
    // Timeouts count tenths of a second, so this is 2 s and the next one 1 s. Both stay well below
    // the 10 s of WaitForClose, so in a stall the client gives up before the server does.
    settings.readTimeoutTenths = 20;
    settings.downloadTimeoutTenths = 10;
    // The settings hold a pointer to the fixture's object, so every session of a test shares one
    // version check unless the test puts in its own.
    settings.versionCheck = &version_;
    events_.AttachTo(settings);
    return settings;
  }

  int Translate(const ScriptedServer& server, std::vector<std::u16string>* converted) {
    tovaro::ServerSettings settings = Settings(server);
    const int result = tovaro::TranslateDocument(settings, FromUtf8(root_.path().string() + "/"), u"doc.pdf", 2,
                                                 FromUtf8(download_.string()), converted);
    // The settings end with this call, so the detail text is copied out for the assertions that
    // follow.
    detail_ = settings.lastDetail;
    return result;
  }

  // Every file under the device root, apart from the document itself.
  std::set<std::string> FilesWritten() const {
    // Paths are relative to the root, and directories are left out: creating the download folder
    // does not count as writing a file. The set is empty when a test left nothing behind.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_.path().parent_path() / root_.path().filename()))
      if (!entry.is_directory() && entry.path().filename() != "doc.pdf")
        files.insert(fs::relative(entry.path(), root_.path()).string());
    return files;
  }

  DeviceRoot root_;
  SleepRecorder sleeps_;
  tovaro::VersionCheck version_;
  SessionEvents events_;
  fs::path download_;
  std::string detail_;
};

// A server that logs the client in, reads its document and then runs `reply`.
ScriptedServer::Script AfterUpload(std::function<void(ScriptedPeer&)> reply) {
  // `reply` is captured by value because the script outlives this call. If the login or the upload
  // fails, the script ends without replying. After the reply the connection stays open until the
  // client closes it, so a reply that stops short is a stall and not a close.
  return [reply](ScriptedPeer& peer) {
    if (!peer.AcceptLogin() || !peer.ReadTranslate()) return;
    reply(peer);
    WaitForClose(peer);
  };
}

TEST_F(HostileServer, RefusesFileNamesThatLeaveTheDownloadFolder) {
  // Covers parent and absolute paths, a subfolder, the folder itself and its parent, and an empty
  // name. The backslash, the drive prefix and the line break would be legal in a POSIX file name,
  // yet they must be refused as well.
  const char* names[] = {"../evil.txt", "/tmp/quillory-absolute.txt", "sub/inner.txt", "..", ".", "",
                         "..\\evil.txt", "C:evil.txt", "bad\nname.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(std::string("file name \"") + name + "\"");
    ScriptedServer server(kPassword, AfterUpload([name](ScriptedPeer& peer) { peer.SendFiles(0, {{name, "x"}}); }));
    std::vector<std::u16string> converted;
    // A refused name gives the same result and message as a file that cannot be created; only the
    // detail text, checked below, tells that it was refused.
    EXPECT_EQ(Translate(server, &converted), tovaro::kResultCreateFileFailed);
    EXPECT_TRUE(converted.empty());
    EXPECT_EQ(events_.errors.back(), "Failed to create file");
    EXPECT_NE(detail_.find("refused"), std::string::npos) << detail_;
    EXPECT_TRUE(FilesWritten().empty());
    // The absolute name points outside the root, where FilesWritten does not look, so it needs a
    // check of its own.
    EXPECT_FALSE(fs::exists("/tmp/quillory-absolute.txt"));
  }
}

TEST_F(HostileServer, BoundsWhatTheServerAnnouncesBeforeWritingAnything) {
  struct Case {
    const char* what;
    std::function<void(ScriptedPeer&)> reply;
    int result;
    // The name of the exceeded limit, which must appear in the detail text so that the two
    // refusals can be told apart.
    const char* detail;
  };
  const Case cases[] = {
      {"a file of 4 GB",
       [](ScriptedPeer& peer) {
         peer.Send(wire::EncodeTranslateReply({0, 1}));
         // 0xFFFFFFFF is 4294967295 bytes, far above the default limit of 268435456. No content
         // follows the head, so the client has to refuse on the announced size alone.
         peer.Send(wire::EncodeFileHead(0, "huge.txt", 0xFFFFFFFFu));
       },
       tovaro::kResultCreateFileFailed, "max_download_bytes"},
      {"30000 files", [](ScriptedPeer& peer) { peer.Send(wire::EncodeTranslateReply({0, 30000})); },
       tovaro::kResultRetrieveFailed, "max_download_files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server(kPassword, AfterUpload(c.reply));
    std::vector<std::u16string> converted;
    EXPECT_EQ(Translate(server, &converted), c.result);
    EXPECT_NE(detail_.find(c.detail), std::string::npos) << detail_;
    EXPECT_TRUE(FilesWritten().empty());
  }
}

// In each case the head of a 1000-byte file arrives intact and the content then fails in a
// different way. All three must end in the same read error, with no file left.
TEST_F(HostileServer, AStallOrACloseInsideAFileRemovesThePartialFile) {
  struct Case {
    const char* what;
    std::function<void(ScriptedPeer&)> reply;
  };
  const Case cases[] = {
      {"a stall after 100 of 1000 bytes",
       [](ScriptedPeer& peer) {
         peer.Send(wire::EncodeTranslateReply({0, 1}));
         peer.Send(wire::EncodeFileHead(0, "part.txt", 1000));
         peer.Send(std::string(100, 'a'));
       }},
      {"a close inside a record",
       [](ScriptedPeer& peer) {
         peer.Send(wire::EncodeTranslateReply({0, 1}));
         peer.Send(wire::EncodeFileHead(0, "part.txt", 1000));
         // The record is sealed for 1000 bytes and then cut to 300, so the client is still waiting
         // for the rest of it when the connection goes down.
         auto record = SealRecord(std::vector<uint8_t>(1000, 'b'), AsBytes(kPassword));
         record.resize(300);
         peer.SendRaw(record);
         ::shutdown(peer.fd(), SHUT_RDWR);
       }},
      {"a record whose plain length exceeds its cipher length",
       [](ScriptedPeer& peer) {
         peer.Send(wire::EncodeTranslateReply({0, 1}));
         peer.Send(wire::EncodeFileHead(0, "part.txt", 1000));
         peer.Send(std::string(100, 'c'));
         auto record = SealRecord(std::vector<uint8_t>(16, 'c'), AsBytes(kPassword));
         // Writes 900 over the four bytes at offset 6 of a finished record that was sealed from
         // only 16 bytes. With the 100 bytes already sent, 100 + 900 makes exactly the announced
         // 1000, so a client that believed the length would take the file as complete.
         tovaro::PutU32(std::span(record).subspan(6), 900);
         peer.SendRaw(record);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The progress list is shared by the cases. Without this, an entry from an earlier case would
    // satisfy the search at the end of the loop.
    events_.progress.clear();
    ScriptedServer server(kPassword, AfterUpload(c.reply));
    std::vector<std::u16string> converted;
    EXPECT_EQ(Translate(server, &converted), tovaro::kResultReadError);
    EXPECT_EQ(events_.errors.back(), "netlib read error occurred");
    EXPECT_TRUE(converted.empty());
    EXPECT_TRUE(FilesWritten().empty()) << "the partial file is removed";
    // Shows that the client had begun to receive the file, so the empty folder is not merely the
    // result of a request that failed earlier.
    EXPECT_NE(std::find(events_.progress.begin(), events_.progress.end(), "recv part.txt 0/1000"), events_.progress.end());
  }
}

TEST_F(HostileServer, ReceivesTwoFilesAndKeepsThoseBeforeAFailedOne) {
  {
    ScriptedServer server(kPassword, AfterUpload([](ScriptedPeer& peer) {
                            peer.SendFiles(0, {{"first.txt", std::string(12000, 'f')}, {"second.psw", "<p>two</p>"}});
                            peer.EndSession();
                          }));
    std::vector<std::u16string> converted;
    ASSERT_EQ(Translate(server, &converted), 0) << detail_;
    EXPECT_EQ(converted, (std::vector<std::u16string>{u"first.txt", u"second.psw"}));
    EXPECT_EQ(root_.ReadFile("inbox/QYTTemp/first.txt"), std::string(12000, 'f'));
    EXPECT_EQ(root_.ReadFile("inbox/QYTTemp/second.psw"), "<p>two</p>");
  }
  {
    // The second file's status is "file not found": the first stays.
    ScriptedServer server(kPassword, AfterUpload([](ScriptedPeer& peer) {
                            // Two files are announced but only one is sent whole. Where the head
                            // of the second belongs, four bytes with status 1 follow, which
                            // ResultFromServerStatus turns into 23.
                            peer.Send(wire::EncodeTranslateReply({0, 2}));
                            peer.Send(wire::EncodeFileHead(0, "kept.txt", 4));
                            peer.Send(std::string("kept"));
                            std::array<uint8_t, 4> status{};
                            tovaro::PutU32(status, 1);
                            peer.Send(status);
                          }));
    std::vector<std::u16string> converted;
    EXPECT_EQ(Translate(server, &converted), 23);
    EXPECT_EQ(events_.errors.back(), "File Not Found on Server");
    // The list names just the file that was completed, so a caller can use it even though the
    // request as a whole failed.
    EXPECT_EQ(converted, (std::vector<std::u16string>{u"kept.txt"}));
    EXPECT_EQ(root_.ReadFile("inbox/QYTTemp/kept.txt"), "kept");
  }
  {
    ScriptedServer server(kPassword, AfterUpload([](ScriptedPeer& peer) {
                            peer.SendFiles(0, {});
                            peer.EndSession();
                          }));
    // Starts with an old entry to show that the request empties the caller's list, also when no
    // file comes back.
    std::vector<std::u16string> converted{u"stale"};
    EXPECT_EQ(Translate(server, &converted), 0) << "no file is a successful, empty answer";
    EXPECT_TRUE(converted.empty());
  }
}

TEST_F(HostileServer, UploadsTheDocumentInPiecesOf5000Bytes) {
  std::string document(12000, '\0');
  // The cast keeps the low eight bits, so the pattern repeats every 256 bytes. The pieces at 0,
  // 5000 and 10000 begin with the byte values 0, 120 and 240, so swapped or repeated pieces would
  // show in the comparison.
  for (size_t i = 0; i < document.size(); ++i) document[i] = static_cast<char>(i * 31);
  root_.WriteFile("doc.pdf", document);
  std::optional<Upload> seen;
  ScriptedServer server(kPassword, [&seen](ScriptedPeer& peer) {
    if (!peer.AcceptLogin()) return;
    // Stored before the reply goes out, so the upload is there to inspect once the client has its
    // answer.
    seen = peer.ReadTranslate();
    peer.SendFiles(0, {});
    peer.EndSession();
  });
  std::vector<std::u16string> converted;
  tovaro::ServerSettings settings = Settings(server);
  settings.userId = 77;
  ASSERT_EQ(tovaro::TranslateDocument(settings, FromUtf8(root_.path().string() + "/"), u"doc.pdf", 2,
                                      FromUtf8(download_.string()), &converted),
            0)
      << settings.lastDetail;
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->recordSizes, (std::vector<uint32_t>{5000, 5000, 2000}));
  EXPECT_EQ(seen->content, document);
  EXPECT_EQ(seen->name, "doc.pdf");
  EXPECT_EQ(seen->header.userId, 77u);
  EXPECT_EQ(seen->header.conversionType, 2);
  EXPECT_EQ(seen->header.fileSize, 12000u);
  // One entry comes before any data and one after each piece. The whole list is compared, so an
  // empty answer must not add any receive entries.
  EXPECT_EQ(events_.progress, (std::vector<std::string>{"send doc.pdf 0/12000", "send doc.pdf 5000/12000",
                                                        "send doc.pdf 10000/12000", "send doc.pdf 12000/12000"}));
}

// A wrong reply type and status 7 share result 8 and its text, while status 6 has its own. The
// last case logs in properly and then stays silent.
TEST_F(HostileServer, WrongLoginRepliesAndSilenceGiveTheirTexts) {
  struct Case {
    const char* what;
    ScriptedServer::Script script;
    int result;
    const char* text;
  };
  const Case cases[] = {
      {"a reply of type 2 instead of 1", [](ScriptedPeer& peer) { peer.AcceptLogin(0, 2); }, 8,
       "Server authorization failed"},
      {"login status 6", [](ScriptedPeer& peer) { peer.AcceptLogin(6); }, 7, "User Name Invalid"},
      {"login status 7", [](ScriptedPeer& peer) { peer.AcceptLogin(7); }, 8, "Server authorization failed"},
      {"no reply to the request",
       [](ScriptedPeer& peer) {
         // The server reads the request and keeps the connection open without answering, so it is
         // the client's timeout that ends the session and not a close.
         if (peer.AcceptLogin() && peer.ReadRequest() == wire::kUserListRequest) WaitForClose(peer);
       },
       54, "netlib read error occurred"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server(kPassword, c.script);
    std::vector<tovaro::UserRecord> users;
    tovaro::ServerSettings settings = Settings(server);
    settings.readTimeoutTenths = 10;
    EXPECT_EQ(tovaro::FetchUserList(settings, &users), c.result);
    EXPECT_EQ(events_.errors.back(), c.text);
  }
}

TEST_F(HostileServer, ChecksTheServerVersionOncePerProcess) {
  std::atomic<int> asked{0};
  ScriptedServer server(kPassword, [&asked](ScriptedPeer& peer) {
    if (!peer.AcceptLogin()) return;
    // The script accepts both openings: a version request followed by the list request in the same
    // session, or the list request straight away. The count therefore shows what the client chose
    // to do.
    uint16_t command = peer.ReadCommand();
    if (command == wire::kVersionRequest) {
      ++asked;
      peer.Send(wire::EncodeVersionReply("1.00"));
      command = peer.ReadCommand();
    }
    if (command == wire::kUserListRequest) peer.Send(wire::EncodeUserListHead(0));
    peer.EndSession();
  });
  for (int i = 0; i < 3; ++i) {
    std::vector<tovaro::UserRecord> users;
    tovaro::ServerSettings settings = Settings(server);
    ASSERT_EQ(tovaro::FetchUserList(settings, &users), 0) << settings.lastDetail;
  }
  EXPECT_EQ(asked.load(), 1);
  EXPECT_EQ(server.sessions(), 3);
}

TEST_F(HostileServer, AnotherServerVersionShowsBothMessages) {
  // The version must match exactly: "1.0" and "1.00 " with a trailing blank are refused just like
  // "2.00". The second value is the text expected in the message, blank included.
  const std::pair<const char*, const char*> cases[] = {{"1.0", "1.0"}, {"1.00 ", "1.00 "}, {"2.00", "2.00"}};
  for (const auto& [value, shown] : cases) {
    SCOPED_TRACE(value);
    // Each case gets its own check, so that no state from the case before can decide whether the
    // version is asked for.
    tovaro::VersionCheck fresh;
    ScriptedServer server(kPassword, [value = value](ScriptedPeer& peer) {
      if (peer.AcceptLogin()) peer.AnswerVersion(value);
      WaitForClose(peer);
    });
    // The list is compared as a whole below, so the two messages of the previous case must go
    // first.
    events_.errors.clear();
    std::vector<tovaro::UserRecord> users;
    tovaro::ServerSettings settings = Settings(server);
    settings.versionCheck = &fresh;
    EXPECT_EQ(tovaro::FetchUserList(settings, &users), tovaro::kResultIncompatibleVersion);
    EXPECT_EQ(events_.errors,
              (std::vector<std::string>{
                  std::string("Client is incompatible with server component. Please upgrade server. Current server "
                              "version: ") + shown,
                  "Server version is incompatible with Client application. Please uprgade Server application."}));
    // A mismatch does not mark the check as done, so a refused server is not taken for one already
    // verified.
    EXPECT_FALSE(fresh.done());
  }
}

TEST(VersionTag, IsFoundByItsNameAndEqualSign) {
  // A tag without its closing bracket still gives the rest of the text. "<QYServerVersion=>" gives
  // an empty value, which differs from no value at all, and the name is matched with regard to
  // case.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"<QYServerVersion=1.00>", "1.00"},
      {"junk <Other=3><QYServerVersion=1.00> more", "1.00"},
      {"<QYServerVersion=1.00", "1.00"},
      {"<QYServerVersion=>", ""},
      {"<QYServerVersion1.00>", std::nullopt},
      {"<qyserverversion=1.00>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(wire::FindVersionValue(text), value);
  }
}

TEST(ServerStatusTexts, EachStatusBecomesItsResultAndText) {
  // Several statuses may share a result: 4 and 102 both give 26. Statuses without an entry of
  // their own, such as 3 and 999, give 21.
  const std::tuple<uint32_t, int, const char*> cases[] = {
      {1, 23, "File Not Found on Server"},
      {2, 20, "File could not be opened on server due to a Sharing violation"},
      {4, 26, "An error occurred with File Translation on the server"},
      {101, 27, "Failed to load Translation component"},
      {102, 26, "An error occurred with File Translation on the server"},
      {103, 28, "Failed to Translate: Document was corrupted"},
      {104, 29, "Failed to Translate: Document type not supported"},
      {105, 30, "Failed to Translate: Document is encrypted"},
      {106, 31, "Failed to Translate: PDF Document has password"},
      {107, 32, "Failed to Translate: Translator component was locked"},
      {3, 21, "File could not be retrieved from server. Error Unknown"},
      {999, 21, "File could not be retrieved from server. Error Unknown"},
  };
  for (const auto& [status, result, text] : cases) {
    SCOPED_TRACE(status);
    EXPECT_EQ(tovaro::ResultFromServerStatus(status), result);
    EXPECT_STREQ(tovaro::ResultText(result), text);
  }
}

TEST(StatusTables, TransportAndLinkStatusesReachTheirTexts) {
  // transport status -> link status -> result text
  const std::tuple<int, int, const char*> cases[] = {
      {tovaro::kNetSendFailed, 12, "netlib write error occurred"},
      {tovaro::kNetNotConnected, 13,
       "Could not connect to Harborlane Server.\n\nPlease make sure the Harborlane Server application is running on "
       "the host computer"},
      {tovaro::kNetReceiveShort, 14, "netlib read error occurred"},
      {tovaro::kNetHostNotResolved, 22, "Invalid server address"},
      {tovaro::kNetCancelled, 23, "User Cancelled Operation"},
      {tovaro::kNetNoSocket, 19, "netlib init error occurred"},
      {tovaro::kNetNonBlockingFailed, 1, "Unknown Error"},
      {77, 1, "Unknown Error"},
  };
  for (const auto& [net, link, text] : cases) {
    SCOPED_TRACE(net);
    EXPECT_EQ(tovaro::LinkStatusFromNet(net), link);
    EXPECT_STREQ(tovaro::ResultText(tovaro::ResultFromLinkStatus(link)), text);
  }
  EXPECT_STREQ(tovaro::ResultText(tovaro::ResultFromLinkStatus(tovaro::kLinkEndNotAcknowledged)),
               "Server Failed to end session with client");
}

} // namespace

namespace {

TEST(ConversionLimits, ComeFromThePlatformSettings) {
  DeviceRoot root;
  // Read before platform.ini is written, so these are the built-in values: 256 << 20 is 268435456
  // bytes.
  const tovaro::ConversionLimits defaults = tovaro::ConversionLimits::FromPlatformSettings();
  EXPECT_EQ(defaults.maxDownloadBytes, 256u << 20);
  EXPECT_EQ(defaults.maxDownloadFiles, 100);
  // One line for each rule: a number followed by a comment is read as 1000, a word is ignored, and
  // a record limit of 8 bytes is too small to be taken and comes back as 16 << 20, or 16777216.
  root.WriteFile("platform.ini", "[conversion]\nmax_download_bytes=1000   ; one converted file\nmax_download_files=x\n"
                                 "max_record_bytes=8\n");
  const tovaro::ConversionLimits limits = tovaro::ConversionLimits::FromPlatformSettings();
  EXPECT_EQ(limits.maxDownloadBytes, 1000u);
  EXPECT_EQ(limits.maxDownloadFiles, 100) << "a value that is not a number keeps the default";
  EXPECT_EQ(limits.maxRecordBytes, 16u << 20) << "records must hold a whole piece of a file";
}

} // namespace
