// Reading messages: the texts the mail printer lists and prints, from the
// fixture's real-world messages.
#include "mail_fixture.h"
#include "mail_test_main.h"
#include "platform/text.h"
#include "tovaro/core/mail/html_text.h"
#include "tovaro/core/mail/maildir_store.h"
#include "tovaro/core/mail/mbox_format.h"
#include "tovaro/core/mail/mbox_store.h"
#include "tovaro/core/mail/mail_stores.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quillory::tovaro::mail {
namespace {

using quillory::test::TemporaryFolder;
namespace fs = std::filesystem;

// Registered while static variables are initialized, so it is in place before the first test
// starts; googletest takes ownership of the object. The dates expected below are fixed clock times
// and would shift with the machine's time zone.
const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new quillory::test::UtcDates);

std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

// One message of the fixture inbox: the key to read it by and the six texts that must come back. A
// header the message lacks is "" here, not null, because each field is compared as a string.
struct MessageCase {
  const char* key;
  const char* subject;
  const char* date;
  const char* from;
  const char* to;
  const char* cc;
  const char* body; // exact
};

// clang-format off
const MessageCase kMessages[] = {
  {quillory::test::kAlternativeKey, "Quarterly figures", "12/12/24 10:40:01", "maren.holt@example.org",
   "tomas.berg@example.net", "",
   "Hi Tomas,\nthe figures for Q4 are in: revenue \u20AC 12\u00A0400, up 8 %.\nSee you on Monday \u2013 Maren\n"},
  {quillory::test::kHtmlOnlyKey, "Rechnung Dezember", "12/13/24 07:15:00", "juergen@example.de",
   "buchhaltung@example.de", "",
   "Hallo Frau Sch\u00F6n,\nanbei die Rechnung f\u00FCr Dezember.\nBetrag: 1.250,00 \u20AC\nPosition 1\nPosition 2\n"
   "Mit freundlichen Gr\u00FC\u00DFen\nJ\u00FCrgen & Team"},
  {quillory::test::kLatin1Key, "Gr\u00FC\u00DFe aus K\u00F6ln", "12/14/24 17:00:00", "anna@example.de",
   "paul@example.de", "", "Gr\u00FC\u00DFe aus K\u00F6ln, der Dom ist sch\u00F6n.\n"},
  {quillory::test::kUtf8Key, "\u0417\u0430\u043A\u0430\u0437 \u211642 \u2014 \u043F\u043E\u0434\u0442\u0432\u0435\u0440\u0436\u0434\u0435\u043D\u0438\u0435",
   "12/15/24 06:30:00", "shop@example.ru", "ivan@example.ru", "",
   "\u0412\u0430\u0448 \u0437\u0430\u043A\u0430\u0437 \u211642 \u043F\u043E\u0434\u0442\u0432\u0435\u0440\u0436\u0434\u0451\u043D.\n"
   "\u0414\u043E\u0441\u0442\u0430\u0432\u043A\u0430 \u2014 \u0437\u0430\u0432\u0442\u0440\u0430.\n"},
  // No Date header: the file's time.
  {quillory::test::kNoDateKey, "Backup finished", "12/19/24 00:24:50", "noreply@example.com", "ops@example.com", "",
   "The nightly backup finished without errors.\n"},
  {quillory::test::kRecipientsKey, "Meeting notes", "12/16/24 19:05:00", "dana.lee@example.com",
   "sam@example.com; kim@example.com", "renee@example.fr", "Notes attached in the text below.\n"},
  {quillory::test::kAttachmentKey, "Scan with a large attachment", "12/17/24 16:20:00", "scanner@example.com",
   "archive@example.com", "", "The scan is attached.\n"},
  // Line ends as the message has them: the carriage return stays.
  {quillory::test::kCrLfKey, "Two lines", "12/19/24 12:00:00", "crlf@example.com", "you@example.com", "", "Hi\r\nBye"},
};
// clang-format on

class FixtureMaildir : public ::testing::Test {
 protected:
  // Runs before each test, so each one reads a newly written tree in its own temporary folder.
  void SetUp() override { quillory::test::WriteFixtureMaildir(folder_.path() / "Maildir"); }
  fs::path root() const { return folder_.path() / "Maildir"; }
  TemporaryFolder folder_;
};

// Reads by key alone, without listing the folder first, so a key has to be enough to find its
// message.
TEST_F(FixtureMaildir, EveryMessageGivesItsSixTexts) {
  MaildirStore store(root());
  MailError error;
  ASSERT_TRUE(store.Open(&error)) << error.detail;
  for (const MessageCase& c : kMessages) {
    SCOPED_TRACE(c.key);
    MailMessage m;
    // An unreadable message ends the test here, since the comparisons below would then check an
    // empty message. A wrong text only records a failure, and the remaining fields and rows are
    // still compared.
    ASSERT_TRUE(store.ReadMessage(FolderKind::Inbox, c.key, &m, &error)) << error.detail;
    EXPECT_EQ(Utf8(m.subject), c.subject);
    EXPECT_EQ(Utf8(m.date), c.date);
    EXPECT_EQ(Utf8(m.from), c.from);
    EXPECT_EQ(Utf8(m.to), c.to);
    EXPECT_EQ(Utf8(m.cc), c.cc);
    EXPECT_EQ(Utf8(m.body), c.body);
  }
}

// The headers must come through and the read must count as a success, with an empty body instead
// of an error. Open is not called here, so ReadMessage has to work on a store that was only
// constructed.
TEST_F(FixtureMaildir, TruncatedMessageStillReads) {
  MaildirStore store(root());
  MailError error;
  MailMessage m;
  ASSERT_TRUE(store.ReadMessage(FolderKind::Inbox, quillory::test::kTruncatedKey, &m, &error)) << error.detail;
  EXPECT_EQ(Utf8(m.subject), "Cut short");
  EXPECT_EQ(Utf8(m.from), "cut@example.com");
  EXPECT_EQ(Utf8(m.date), "12/18/24 07:00:00");
  EXPECT_EQ(Utf8(m.body), "");
}

// The order follows the rising number at the front of the keys, not the date shown. The fifth
// entry reads 12/19/24 00:24:50, yet four more come after it and only one message in the inbox has
// a later date.
TEST_F(FixtureMaildir, FoldersListTheirMessagesOldestFirst) {
  MaildirStore store(root());
  MailError error;
  std::vector<MessageEntry> inbox;
  ASSERT_TRUE(store.ListMessages(FolderKind::Inbox, &inbox, &error)) << error.detail;
  std::vector<std::string> keys, subjects;
  for (const auto& e : inbox) {
    keys.push_back(e.key);
    subjects.push_back(Utf8(e.subject));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"1734000001.M1P101.fixture", "1734000002.M2P102.fixture",
                                            "1734000003.M3P103.fixture", "1734000004.M4P104.fixture",
                                            "1734000005.M5P105.fixture", "1734000006.M6P106.fixture",
                                            "1734000007.M7P107.fixture", "1734000008.M8P108.fixture",
                                            "1734000009.M9P109.fixture"}));
  EXPECT_EQ(subjects[2], "Gr\u00FC\u00DFe aus K\u00F6ln");
  EXPECT_EQ(Utf8(inbox[4].date), "12/19/24 00:24:50");

  struct FolderCase {
    FolderKind folder;
    std::vector<std::string> subjects;
  };
  const FolderCase folders[] = {{FolderKind::Drafts, {"Draft: leave request"}},
                                {FolderKind::Outbox, {}}, // the tree has none: empty, not a failure
                                {FolderKind::SentItems, {"Sent: photos"}},
                                {FolderKind::Deleted, {"Deleted: you won"}}};
  // An assertion that fails here leaves the whole test, while a wrong list lets the remaining
  // folders run and names its folder in the output.
  for (const FolderCase& f : folders) {
    std::vector<MessageEntry> messages;
    ASSERT_TRUE(store.ListMessages(f.folder, &messages, &error)) << error.detail;
    std::vector<std::string> got;
    for (const auto& e : messages) got.push_back(Utf8(e.subject));
    EXPECT_EQ(got, f.subjects) << Utf8(FolderDisplayName(f.folder));
  }
}

// A key has to be a bare file name. The first one climbs into another folder, the empty and dotted
// ones name no message, and the last adds "cur/" to a key that the inbox does list, so even a path
// to a real message is refused.
TEST_F(FixtureMaildir, KeysCannotReachOutsideTheFolder) {
  MaildirStore store(root());
  MailError error;
  MailMessage m;
  for (const char* key : {"../.Sent/cur/1734000200.M11P111.fixture", "", ".", "..", "cur/1734000001.M1P101.fixture"}) {
    EXPECT_FALSE(store.ReadMessage(FolderKind::Inbox, key, &m, &error)) << key;
    EXPECT_EQ(error.failure, MailFailure::ReadFailed);
  }
}

// Two failures a user has to tell apart: a folder that is not there, and one that exists but does
// not have the layout of a mail store.
TEST(MailStoreErrors, MissingAndForeignStoresSayWhatIsWrong) {
  TemporaryFolder folder;
  MailError error;
  MaildirStore missing(folder.path() / "nowhere");
  EXPECT_FALSE(missing.Open(&error));
  EXPECT_EQ(error.failure, MailFailure::StoreUnavailable);
  // The text is a general sentence, an empty line, then the path with the system's own words for
  // the error, so the user sees which folder was meant.
  EXPECT_EQ(ToUtf8(MailErrorText(error, missing.DisplayName())),
            "Unspecified error opening message store.\n\n" + (folder.path() / "nowhere").string() +
                ": No such file or directory");

  // An existing empty folder must not pass as an empty mailbox; the detail has to say that it is
  // no Maildir.
  fs::create_directories(folder.path() / "plain");
  MaildirStore notMaildir(folder.path() / "plain");
  EXPECT_FALSE(notMaildir.Open(&error));
  EXPECT_NE(error.detail.find("not a Maildir"), std::string::npos) << error.detail;
}

// Restores HOME when the test ends.
class HomeFolder {
 public:
  // The environment belongs to the whole process, so the change reaches all code that asks for
  // HOME while this object lives. The old value is copied into a string first, because setenv may
  // invalidate the pointer getenv returned.
  explicit HomeFolder(const fs::path& home) {
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder() {
    // An empty old_ means there was no HOME to put back, so the variable is removed instead of
    // being left pointing at the test's folder.
    if (old_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

// Goes through three states in order: no settings and no mail folder, no settings with a mail
// folder in the home, and a settings file. ConfiguredStores is called anew after each change and
// has to see it.
TEST(ConfiguredStores, WithoutSettingsTheHomeMaildirAndWithThemEachNamedStore) {
  quillory::test::DeviceRoot root;
  TemporaryFolder home;
  // Declared after home and so destroyed before it: HOME is put back before the folder it names is
  // removed.
  HomeFolder homeFolder(home.path());
  EXPECT_TRUE(ConfiguredStores().empty()); // no ~/Maildir yet
  quillory::test::WriteFixtureMaildir(home.path() / "Maildir");
  auto stores = ConfiguredStores();
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_EQ(ToUtf8(stores[0]->DisplayName()), "~/Maildir");

  // Numbered stores in order, "~/" expanded; a store that cannot be used
  // still stands in the list and says why when opened.
  fs::copy_file(quillory::test::FixtureMbox(), home.path() / "mbox");
  // store2 is written before store1 to show that the number decides the order, not the line. With
  // settings present the home Maildir is no longer added by itself: it is in the list because
  // store1 names it, which makes four stores and not five.
  root.WriteFile("platform.ini", "[mail]\nstore2=~/mbox\nstore1=" + (home.path() / "Maildir").string() +
                                     "\nstore3=relative/path\nstore4=imap://ann:pw@host\n");
  stores = ConfiguredStores();
  ASSERT_EQ(stores.size(), 4u);
  // Given as a full path and still shown with "~/", so the name is shortened from the path and not
  // copied from the setting.
  EXPECT_EQ(ToUtf8(stores[0]->DisplayName()), "~/Maildir");
  EXPECT_EQ(ToUtf8(stores[1]->DisplayName()), "~/mbox");
  std::vector<MessageEntry> listed;
  MailError error;
  ASSERT_TRUE(stores[1]->ListMessages(FolderKind::Inbox, &listed, &error)) << error.detail;
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_FALSE(stores[2]->Open(&error));
  EXPECT_NE(error.detail.find("full path"), std::string::npos) << error.detail;
  EXPECT_FALSE(stores[3]->Open(&error));
  EXPECT_NE(error.detail.find("carries a password"), std::string::npos) << error.detail;
  // The name is shown to the user, so the password in the address must not appear in it even
  // though the store was refused.
  EXPECT_EQ(ToUtf8(stores[3]->DisplayName()).find("pw"), std::string::npos) << ToUtf8(stores[3]->DisplayName());
}

// An id is the store's number, a word for the folder and the key, joined by colons: store 12, sent
// items and the key give "12:sent:1734000200.M11P111.host". Parsing has to give back the same
// three values.
TEST(MessageIds, RoundTripAndRefuseWhatIsNotOne) {
  const MessageId id{12, FolderKind::SentItems, "1734000200.M11P111.host"};
  EXPECT_EQ(FormatMessageId(id), "12:sent:1734000200.M11P111.host");
  const auto back = ParseMessageId(FormatMessageId(id));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->store, 12);
  EXPECT_EQ(back->folder, FolderKind::SentItems);
  EXPECT_EQ(back->key, id.key);
  // Refused are missing parts, an empty key, a store number of 0 or one that is no number, and a
  // folder word that is not known. 12 is accepted above while 123 is refused, so the store number
  // has an upper bound between them.
  for (const char* bad : {"", "1", "1:inbox", "1:inbox:", "0:inbox:1", "x:inbox:1", "1:spam:1", "123:inbox:1"})
    EXPECT_FALSE(ParseMessageId(bad)) << bad;
}

// Blocks and table rows become line breaks, cells are parted by a space, and no break is left over
// at the end. Runs of white space shrink to one space except inside pre.
TEST(HtmlBodies, ReduceToTheirTextWithTheirLineBreaks) {
  struct Case {
    const char* html;
    const char* text;
  };
  // The harder rows: a tag inside a script or comment is not markup, a ">" inside a quoted
  // attribute does not end the tag, and "<" before a space is plain text. &#65;&#x42; gives AB,
  // while unknown names stay as written. &#0; and the surrogate D800 become the replacement
  // character U+FFFD, but a number beyond Unicode is left alone.
  const Case cases[] = {
      {"<p>One</p><p>Two</p>", "One\nTwo"},
      {"a<br>b<BR/>c", "a\nb\nc"},
      {"  lots   of\n\n  space  ", "lots of space"},
      {"<script>alert('x<p>')</script><style>p{}</style>shown", "shown"},
      {"<!-- <p>hidden</p> -->after", "after"},
      {"&lt;tag&gt; &amp; &#65;&#x42; &bogus; & alone", "<tag> & AB &bogus; & alone"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
      {"<a href=\"x>y\">link</a>", "link"},
      {"<pre>  kept\n  lines</pre>", "  kept\n  lines"},
      {"1 < 2 and <unclosed", "1 < 2 and"},
      {"&#0; &#xD800; &#99999999;", "\xEF\xBF\xBD \xEF\xBF\xBD &#99999999;"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.html;
}

// Binary mode keeps line ends and odd bytes as they are in the file. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The splitter and the store are both run on the same file and must agree on three messages.
TEST(MboxFiles, SplitAtFromLinesAndUnquoteTheBodies) {
  const std::string mbox = ReadAll(quillory::test::FixtureMbox());
  const auto messages = SplitMbox(mbox);
  ASSERT_EQ(messages.size(), 3u);
  std::vector<std::string> subjects;
  MboxStore store(quillory::test::FixtureMbox());
  MailError error;
  std::vector<MessageEntry> listed;
  ASSERT_TRUE(store.ListMessages(FolderKind::Inbox, &listed, &error)) << error.detail;
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(Utf8(listed[0].subject), "First in the box");
  EXPECT_EQ(Utf8(listed[1].subject), "Second, without a Date");
  EXPECT_EQ(Utf8(listed[1].date), "12/13/24 09:00:00"); // the "From " line's time
  // Keys in an mbox are places counted from 1, so the third message has the key "3".
  EXPECT_EQ(listed[2].key, "3");

  MailMessage first, second;
  ASSERT_TRUE(store.ReadMessage(FolderKind::Inbox, "1", &first, &error)) << error.detail;
  // One ">" is taken off a quoted "From " line. A line quoted twice therefore keeps one, as the
  // second line here does.
  EXPECT_EQ(Utf8(first.body), "From here on the lines are quoted.\n>From this one twice.\nThe last line.\n");
  ASSERT_TRUE(store.ReadMessage(FolderKind::Inbox, "2", &second, &error)) << error.detail;
  // A "From " line starts a message only after an empty line; here it follows text and stays in
  // the body.
  EXPECT_EQ(Utf8(second.body),
            "A line first.\nFrom the second message: not after an empty line, so not a new message.\n");
  // A single file is the inbox; the other folders are empty.
  EXPECT_TRUE(store.ListMessages(FolderKind::SentItems, &listed, &error));
  // The vector still held the three inbox entries, so the call has to clear it and not just add
  // nothing.
  EXPECT_TRUE(listed.empty());
  // 0 and 4 lie just outside the valid keys 1 to 3; the others are not place numbers at all.
  for (const char* key : {"0", "4", "x", "-1", ""}) EXPECT_FALSE(store.ReadMessage(FolderKind::Inbox, key, &first, &error)) << key;
}

// Each folder is found by the names mail programs give its file: "Sent.mbox" for sent items,
// "Unsent Messages" for the outbox, "Trash" for deleted. The index file "Inbox.msf" must not be
// read as mail.
TEST(MboxFiles, FolderOfMboxFilesAsDesktopProgramsKeepThem) {
  TemporaryFolder folder;
  const std::string one = "From a@b Mon Dec 16 10:00:00 2024\nSubject: %s\n\nx\n";
  auto message = [](const std::string& subject) { return "From a@b Mon Dec 16 10:00:00 2024\nSubject: " + subject + "\n\nx\n"; };
  // Each stream is a temporary that closes at the end of its statement, so the contents are on
  // disk before the store looks at them.
  std::ofstream(folder.path() / "Inbox") << message("in");
  std::ofstream(folder.path() / "Inbox.msf") << "not mail";
  std::ofstream(folder.path() / "Sent.mbox") << message("sent");
  // The extra newline gives the empty line that has to stand before the second "From " line.
  // Without it both messages would read as one.
  std::ofstream(folder.path() / "Unsent Messages") << message("queued") << "\n" << message("queued 2");
  // A file of no length is an empty folder. Drafts, which has no file at all, has to give the same
  // result.
  std::ofstream(folder.path() / "Trash") << "";
  MboxStore store(folder.path());
  MailError error;
  ASSERT_TRUE(store.Open(&error));
  struct FolderCase {
    FolderKind folder;
    std::vector<std::string> subjects;
  };
  const FolderCase cases[] = {{FolderKind::Inbox, {"in"}},
                              {FolderKind::Drafts, {}},
                              {FolderKind::Outbox, {"queued", "queued 2"}},
                              {FolderKind::SentItems, {"sent"}},
                              {FolderKind::Deleted, {}}};
  for (const FolderCase& c : cases) {
    std::vector<MessageEntry> listed;
    ASSERT_TRUE(store.ListMessages(c.folder, &listed, &error)) << error.detail;
    std::vector<std::string> got;
    for (const auto& e : listed) got.push_back(Utf8(e.subject));
    EXPECT_EQ(got, c.subjects) << Utf8(FolderDisplayName(c.folder));
  }
}

// Parsing has no way to report an error, so the loop only asks that each input comes back. The
// inputs are empty, lack headers, break their encoding, hold empty parts or carry NUL and
// non-ASCII bytes.
TEST(MessageBytes, AnythingReadsWithoutFailing) {
  const std::string inputs[] = {"", "\n", "no headers at all", "Subject: =?utf-8?B?////?=\n\n",
                                "Content-Type: multipart/mixed; boundary=x\n\n--x\n--x\n--x--",
                                std::string("Subject: nul\0inside\n\nbody\0\xff", sizeof "Subject: nul\0inside\n\nbody\0\xff" - 1),
                                "Content-Type: text/plain; charset=no-such-charset\n\n\xe9t\xe9\n"};
  for (const std::string& bytes : inputs) {
    MailMessage m = ParseMailMessage(bytes, MailPart::Whole);
    (void)m;
  }
  MailMessage unknownCharset = ParseMailMessage(inputs[6], MailPart::Whole);
  EXPECT_EQ(Utf8(unknownCharset.body), "\u00E9t\u00E9\n"); // the best-fitting 8-bit charset
}

} // namespace
} // namespace quillory::tovaro::mail
