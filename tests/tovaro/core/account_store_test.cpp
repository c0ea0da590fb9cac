// The account and user stores on disk: the line format read field by field,
// quotes that read back as written, sorting only when a file is read, the
// default account, the built-in account, password files checked against
// OpenSSL's own Blowfish, and files that are broken or cut short.
#include "platform/text.h"
#include "tests/support/test_support.h"
#include "tovaro/core/account_editing.h"
#include "tovaro/core/account_settings.h"
#include "tovaro/core/account_store.h"
#include "tovaro/core/password_file.h"
#include "tovaro/core/store_file.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

using namespace quillory;
using namespace quillory::test;
using namespace quillory::tovaro;
namespace fs = std::filesystem;

namespace {

// Eleven characters, the length that the error for a wrong key mentions. SetUp() puts it in
// platform.ini, and the password test also gives it to OpenSSL, so both sides work with the same
// key.
constexpr const char* kKey = "Kx7-pQ2#zR9";

// Writes each 16-bit unit low byte first and adds no byte order mark: 'A' becomes 41 00, and
// U+2603 becomes 03 26. The tests build the expected file content with this, independently of the
// store's own writer.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Googletest makes a new fixture object for each test, so each starts with a fresh device root
// that holds the key but no store files.
class Stores : public ::testing::Test {
protected:
  void SetUp() override { root_.WriteFile("platform.ini", std::string("[accounts]\npassword_key=") + kKey + "\n"); }
  fs::path Folder() const { return root_.path() / "Program Files" / "Harborlane"; }
  // Puts raw bytes in place of the account file without going through AccountStore, so a test can
  // lay down lines that the store itself would never write. Open() has to follow for a store to
  // see them.
  void WriteAccountFile(const std::string& bytes) {
    fs::create_directories(Folder());
    root_.WriteFile("Program Files/Harborlane/HBXAccountDB", bytes);
  }
  std::string AccountFile() const { return root_.ReadFile("Program Files/Harborlane/HBXAccountDB"); }
  // All but the id, the name and the default mark is fixed, so the length of a written line
  // depends only on those three.
  static AccountRecord Account(int32_t id, std::u16string name, int32_t isDefault = 0) {
    return {id, std::move(name), u"127.0.0.1", 9300, u"admin", 7, u"jane", isDefault};
  }
  // Lists the names in index order, which shows whether the store is sorted or still in the order
  // of adding.
  static std::vector<std::string> Names(const AccountStore& store) {
    std::vector<std::string> names;
    for (int i = 0; i < store.Count(); ++i) names.push_back(ToUtf8(store.Get(i)->name));
    return names;
  }

  DeviceRoot root_;
};

TEST(StoreLine, FieldsAreReadByTheQuoteRules) {
  const struct {
    std::u16string line;
    std::vector<std::u16string> fields;
  } cases[] = {
      {u"\"3\",\"Office\",\"10.1.1.5\"\n", {u"3", u"Office", u"10.1.1.5"}},
      {u"\"say \"\"hi\"\"\",\"b\"\n", {u"say \"hi\"", u"b", u""}},   // two quotes are one
      {u"\"a\"b\",\"c\"\n", {u"a\"b", u"c", u""}},                 // a quote before a letter stays
      {u"\"last\"\r\n", {u"last", u"", u""}},                      // CR LF ends the last field
      {u"\"x\",\"y\"", {u"x", u"y", u""}},                         // no line end at the end of the file
      {u"\"cut sho", {u"cut sho", u"", u""}},                      // never closed
      {u"\"one\",two,\"three\"\n", {u"one", u"", u""}},            // a field without quotes ends the line
      {u"Office,\"x\"\n", {u"", u"", u""}},                        // no quote first: nothing
      {u"\n", {u"", u"", u""}},
      {u"\"\",\"\",\"\"\n", {u"", u"", u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    // Three fields are asked for and three always come back: those that the line does not supply
    // are empty.
    EXPECT_EQ(ParseStoreLine(c.line, 3), c.fields);
  }
  const struct {
    std::u16string text;
    int32_t number;
  } numbers[] = {{u"9300", 9300}, {u" -5", -5}, {u"+12x", 12}, {u"", 0}, {u"abc", 0}, {u"99999999999", INT32_MAX},
                 {u"-99999999999", INT32_MIN}};
  // A number is read up to the first character that does not fit, so "+12x" gives 12. Text without
  // a number gives 0, and a value out of range stops at the nearest 32-bit limit.
  for (const auto& n : numbers) EXPECT_EQ(StoreNumber(n.text), n.number) << ToUtf8(n.text);
}

TEST_F(Stores, TheAccountLineReadsAsItsEightFields) {
  WriteAccountFile(Utf16Le(u"\"3\",\"Office\",\"10.1.1.5\",\"9300\",\"admin\",\"7\",\"jane\",\"1\"\n"));
  AccountStore store;
  ASSERT_TRUE(store.Open());
  ASSERT_EQ(store.Count(), 1);
  const AccountRecord r = *store.Get(0);
  EXPECT_EQ(r.id, 3);
  EXPECT_EQ(r.name, u"Office");
  EXPECT_EQ(r.host, u"10.1.1.5");
  EXPECT_EQ(r.port, 9300);
  EXPECT_EQ(r.login, u"admin");
  EXPECT_EQ(r.userId, 7);
  EXPECT_EQ(r.userName, u"jane");
  EXPECT_EQ(r.isDefault, 1);
  EXPECT_EQ(store.DefaultIndex(), 0);
  // One more than the highest id in the store, not the number of records: a single account with id
  // 3 gives 4.
  EXPECT_EQ(store.NextId(), 4);
  EXPECT_EQ(AccountListTexts(store), std::vector<std::u16string>{u"Office (Default)"});
  // An index past the end gives an empty result, so callers can test it before use.
  EXPECT_FALSE(store.Get(1));
}

TEST_F(Stores, WrittenAsUtf16LinesAndQuotesReadBackAsWritten) {
  AccountStore store;
  ASSERT_TRUE(store.Open());
  // Quotes in the middle, at the end and alone, then a name containing the very characters that
  // separate two fields, and last some characters outside ASCII.
  const std::u16string tricky[] = {u"Bob \"the\" Builder", u"ends with \"", u"\"", u"a\",\"b", u"Zoë's ☃"};
  int32_t id = 1;
  for (const auto& name : tricky) ASSERT_GE(store.Add(Account(id++, name)), 0);
  // Close() writes the file and returns what went wrong; an empty text means success.
  ASSERT_EQ(store.Close(), "");
  const std::string first = Utf16Le(u"\"1\",\"Bob \"\"the\"\" Builder\",\"127.0.0.1\",\"9300\",\"admin\",\"7\",\"jane\",\"0\"\n");
  EXPECT_EQ(AccountFile().substr(0, first.size()), first);
  // The length is given because the second byte of the line feed, 0A 00, is zero and would
  // otherwise end the string.
  EXPECT_EQ(AccountFile().substr(AccountFile().size() - 2), std::string("\n\0", 2));

  ASSERT_TRUE(store.Open());
  ASSERT_EQ(store.Count(), 5);
  for (const auto& name : tricky) {
    // Opening sorts the accounts, so the order of adding no longer gives the index and each is
    // found by its name.
    const int at = store.FindByName(name);
    ASSERT_GE(at, 0) << ToUtf8(name);
    EXPECT_EQ(store.Get(at)->name, name);
    EXPECT_EQ(store.Get(at)->login, u"admin"); // the fields after it are where they were
  }
}

TEST_F(Stores, ALineLongerThanALineMayBeIsRefusedNeverSplit) {
  AccountStore store;
  ASSERT_TRUE(store.Open());
  AccountRecord longest = Account(1, u"");
  // The length left for the name is the limit less the line with an empty name. That line has 25
  // characters of content, 16 quotes, 7 commas and a line feed, 49 in all, so the name gets 511 -
  // 49 = 462 characters.
  longest.name = std::u16string(kLongestStoreLine - FormatStoreLine({u"1", u"", u"127.0.0.1", u"9300", u"admin",
                                                                     u"7", u"jane", u"0"}).size(), u'n');
  EXPECT_EQ(store.Add(longest), 0); // exactly 511 characters with its line feed
  AccountRecord tooLong = Account(2, longest.name + u"n");
  EXPECT_EQ(store.Add(tooLong), -1);
  // As long as the name that fitted, but its last character takes two places in the file. The
  // limit therefore applies to the line as written, not to the fields as given.
  AccountRecord quoted = Account(2, longest.name);
  quoted.name.back() = u'"'; // doubled when written: one character too many
  EXPECT_EQ(store.Add(quoted), -1);
  // A refused update leaves the record as it was; the old name is found again after reopening.
  EXPECT_FALSE(store.Update(Account(1, tooLong.name)));
  EXPECT_EQ(store.Count(), 1);
  ASSERT_EQ(store.Close(), "");
  ASSERT_TRUE(store.Open());
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Get(0)->name, longest.name);

  // A longer line written by something else stays one record.
  store.Close();
  // The first line is over 600 characters and the second is ordinary. The rest of the long line
  // must be dropped: taken as a line of its own, it would add a third record.
  const std::u16string line = u"\"5\",\"" + std::u16string(600, u'x') + u"\",\"h\"\n\"6\",\"next\"\n";
  WriteAccountFile(Utf16Le(line));
  ASSERT_TRUE(store.Open());
  ASSERT_EQ(store.Count(), 2);
  // Sorting puts "next" before the name made of x's, so the second line of the file is record 0.
  EXPECT_EQ(store.Get(0)->id, 6);
  EXPECT_EQ(store.Get(1)->id, 5);
  // The five characters "5"," stand before the name, and the x's fill what remains of the limit.
  EXPECT_EQ(store.Get(1)->name.size(), kLongestStoreLine - 5);
}

TEST_F(Stores, SortedByNameOnlyWhenTheFileIsRead) {
  AccountStore store;
  ASSERT_TRUE(store.Open());
  // Add() returns the index of the new record, which goes to the end whatever its name. An index
  // is good only until the file is read again: Zed moves from 0 to 2.
  ASSERT_EQ(store.Add(Account(1, u"Zed")), 0);
  ASSERT_EQ(store.Add(Account(2, u"alpha")), 1);
  ASSERT_EQ(store.Add(Account(3, u"Mid")), 2);
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Zed", "alpha", "Mid"}));
  ASSERT_EQ(store.Close(), "");
  ASSERT_TRUE(store.Open());
  EXPECT_EQ(Names(store), (std::vector<std::string>{"alpha", "Mid", "Zed"})); // case aside
  EXPECT_EQ(store.NextId(), 4);
  EXPECT_EQ(store.FindByName(u"ZED"), 2);

  // The user store sorts the same way and finds by id.
  UserStore users;
  ASSERT_TRUE(users.Open());
  users.Add({9, u"zoe"});
  users.Add({4, u"Adam"});
  ASSERT_EQ(users.Close(), "");
  ASSERT_TRUE(users.Open());
  ASSERT_EQ(users.Count(), 2);
  EXPECT_EQ(users.Get(0)->name, u"Adam");
  // Find() takes a user's id, not an index: 9 is the id of the second user in the sorted list.
  EXPECT_EQ(users.Find(9)->name, u"zoe");
  EXPECT_FALSE(users.Find(5));
  users.Clear();
  EXPECT_EQ(users.Count(), 0);
}

TEST_F(Stores, TheFirstAccountAddedIsTheDefaultAndDeletingItLeavesNone) {
  AccountStore store;
  ASSERT_TRUE(store.Open());
  // The spaces around the name are there to be trimmed. AddAccount() takes the port as text, as it
  // is typed, and gives out the id itself.
  AccountFields fields{u" Office ", u"10.1.1.5", u"9300", u"admin", u"secret", 7, u"jane"};
  SavedAccount first = AddAccount(store, fields);
  ASSERT_EQ(first.message, u"");
  EXPECT_EQ(first.problem, "");
  fields.name = u"Home";
  ASSERT_EQ(AddAccount(store, fields).message, u"");
  EXPECT_EQ(AccountListTexts(store), (std::vector<std::u16string>{u"Office (Default)", u"Home"}));
  // The account file has no field for the password; it comes from a password file belonging to the
  // account's id.
  EXPECT_EQ(FieldsOfAccount(store, 0).password, u"secret"); // the new account's password was kept
  EXPECT_EQ(FieldsOfAccount(store, 0).name, u"Office");     // trimmed

  // Setting a default also takes the mark from the account that had it, so at most one carries it.
  store.SetDefault(1);
  EXPECT_EQ(AccountListTexts(store), (std::vector<std::u16string>{u"Office", u"Home (Default)"}));
  // Deleting the default does not promote another account: the index becomes -1 although Office is
  // still there.
  ASSERT_TRUE(store.Delete(1));
  EXPECT_EQ(store.DefaultIndex(), -1);
  EXPECT_EQ(AccountListTexts(store), std::vector<std::u16string>{u"Office"});
  EXPECT_TRUE(fs::exists(store.PasswordPath(2))); // the password file stays

  // No default: the settings lookup says so through event 3.
  struct Seen {
    std::vector<int> codes;
  } seen;
  ServerSettings settings;
  std::string why;
  // -1 is what DefaultIndex() returns when there is no default. The lookup then fails and raises
  // exactly one event.
  EXPECT_FALSE(SettingsFromAccount(
      store, -1,
      [](int code, const void*, void* user) -> uint16_t {
        // A lambda without captures can be passed as a plain function pointer, so the list of
        // codes reaches it through the user pointer.
        static_cast<Seen*>(user)->codes.push_back(code);
        return 1;
      },
      &seen, &settings, &why));
  EXPECT_EQ(seen.codes, std::vector<int>{kEventNoConfiguration});
  // The account is named by its index, so it need not be the default. No event function is given
  // this time.
  ASSERT_TRUE(SettingsFromAccount(store, 0, nullptr, nullptr, &settings, &why)) << why;
  EXPECT_EQ(settings.host, u"10.1.1.5");
  EXPECT_EQ(settings.port, 9300);
  EXPECT_EQ(settings.password, u"secret");
  EXPECT_EQ(settings.userId, 7);
  EXPECT_EQ(settings.accountName, u"Office");
}

TEST_F(Stores, TheAccountChecksComeInTheirOrder) {
  const AccountFields full{u"Office", u"10.1.1.5", u"9300", u"admin", u"secret", 7, u"jane"};
  // Some cases break two fields at once to show which check comes first: with name and host both
  // blank the complaint is about the name, and with host and port blank it is about the host. A
  // field holding only spaces or a tab counts as empty. Without the user check, a missing user
  // passes.
  const struct {
    void (*change)(AccountFields&);
    bool checkUser;
    std::u16string message;
  } cases[] = {
      {[](AccountFields& f) { f.name = u"  "; f.host.clear(); }, true, u"Account name cannot be empty."},
      {[](AccountFields& f) { f.host = u"\t"; f.port.clear(); }, true, u"IP Address cannot be empty."},
      {[](AccountFields& f) { f.port.clear(); f.userId = 0; }, true, u"Port cannot be empty."},
      {[](AccountFields& f) { f.login.clear(); }, true, u"Login cannot be empty."},
      {[](AccountFields& f) { f.password = u" "; }, true, u"Password cannot be empty."},
      {[](AccountFields& f) { f.userId = 0; }, true, u"Must Select a User."},
      {[](AccountFields& f) { f.userName.clear(); }, true, u"Must Select a User."},
      {[](AccountFields& f) { f.userId = 0; f.userName.clear(); }, false, u""},
      {[](AccountFields& f) { f.port = u"70000"; }, true, u"Port must be a number from 1 to 65535."},
      {[](AccountFields&) {}, true, u""},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy of the complete fields, so changes do not add up from
    // case to case.
    AccountFields fields = full;
    c.change(fields);
    EXPECT_EQ(ToUtf8(CheckAccountFields(fields, c.checkUser)), ToUtf8(c.message));
  }
}

// The account is recognised by its name alone. A second call therefore adds nothing, a change of
// case makes no difference, and after a real rename the account is made again next to the renamed
// one.
TEST_F(Stores, TheBuiltInAccountIsMadeOnceAndAgainWhenRenamed) {
  const AccountDefaults defaults{u"conversion.example", u"office", u"office-pass", u"handheld"};
  AccountStore store;
  ASSERT_EQ(EnsureDefaultAccount(store, defaults), "");
  ASSERT_EQ(EnsureDefaultAccount(store, defaults), "");
  ASSERT_EQ(store.Count(), 1);
  AccountRecord made = *store.Get(0);
  EXPECT_EQ(made.name, u"Quillory Remote");
  EXPECT_EQ(made.host, u"conversion.example");
  EXPECT_EQ(made.port, 9300);
  EXPECT_EQ(made.login, u"office");
  EXPECT_EQ(made.userId, 1);
  EXPECT_EQ(made.userName, u"handheld");
  EXPECT_EQ(made.isDefault, 1);
  std::string why;
  // If no password comes back, value_or() puts in "-", so the comparison fails and prints the
  // reason.
  EXPECT_EQ(store.ReadPassword(0, &why).value_or(u"-"), u"office-pass") << why;
  EXPECT_TRUE(fs::exists(Folder() / "HBXAccountDB")); // saved at once

  made.name = u"quillory remote"; // case aside, still the same name
  ASSERT_TRUE(store.Update(made));
  ASSERT_EQ(EnsureDefaultAccount(store, defaults), "");
  EXPECT_EQ(store.Count(), 1);

  made.name = u"Shop";
  ASSERT_TRUE(store.Update(made));
  ASSERT_EQ(EnsureDefaultAccount(store, defaults), "");
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Get(1)->name, u"Quillory Remote");
  EXPECT_EQ(store.Get(1)->id, 2);
  EXPECT_EQ(store.Get(1)->isDefault, 0); // Shop is still the default

  // An installation that names no server makes no account.
  AccountStore other;
  // The files are removed so that the second store, which starts from what is on disk, finds no
  // accounts.
  fs::remove_all(Folder());
  EXPECT_EQ(EnsureDefaultAccount(other, AccountDefaults{}), "");
  EXPECT_EQ(other.Count(), 0);
}

TEST_F(Stores, PasswordFilesAreBlowfishBlocksOnlyTheirOwnerReads) {
  AccountStore store;
  ASSERT_TRUE(store.Open());
  BF_KEY key;
  BF_set_key(&key, static_cast<int>(std::strlen(kKey)), reinterpret_cast<const unsigned char*>(kKey));
  // The file is padded with zero bytes to whole 8-byte blocks, and at least one zero is always
  // added. Seven characters make 8 bytes, eight make 16 and fifteen make 16.
  const struct {
    std::u16string password;
    size_t size;
  } cases[] = {{u"seven77", 8}, {u"eight888", 16}, {u"a", 8}, {u"fifteen-chars!!", 16}, {u"café", 8}};
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.password));
    const int at = store.Add(Account(id++, c.password));
    ASSERT_EQ(store.WritePassword(c.password, at), "");
    // The file is named after the account's id, which Add() above has already moved on by one,
    // hence id - 1.
    const std::string bytes = root_.ReadFile("Program Files/Harborlane/psw" + std::to_string(id - 1));
    ASSERT_EQ(bytes.size(), c.size);
    // OpenSSL's block function, fed whole 8-byte blocks, deciphers it.
    std::string plain(bytes.size(), '\0');
    for (size_t b = 0; b < bytes.size(); b += 8)
      BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(bytes.data() + b),
                     reinterpret_cast<unsigned char*>(plain.data() + b), &key, BF_DECRYPT);
    // The password is enciphered as code page bytes, not as UTF-16: "café" is four bytes and four
    // zeros, one block.
    std::string expected = ToCodePage(c.password);
    expected.resize(c.size, '\0');
    EXPECT_EQ(plain, expected);
    std::string why;
    EXPECT_EQ(store.ReadPassword(at, &why).value_or(u"-"), c.password) << why;
    struct stat info{};
    ASSERT_EQ(::stat(store.PasswordPath(id - 1).c_str(), &info), 0);
    // Only the owner may read and write the file. The mask drops the bits for the file type, which
    // st_mode holds as well.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  struct stat folder{};
  ASSERT_EQ(::stat(Folder().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  // Without the installation's key nothing is written or read, and it says why.
  root_.WriteFile("platform.ini", "[accounts]\npassword_key=\n");
  std::string why;
  // The same store object now fails, so the key is read from platform.ini at each use and not kept
  // from the first time.
  EXPECT_NE(store.WritePassword(u"another", 0).find("password_key"), std::string::npos);
  EXPECT_FALSE(store.ReadPassword(0, &why));
  EXPECT_NE(why.find("password_key"), std::string::npos);
  // Still the 8 bytes of "seven77": the key is checked before the old file is touched.
  EXPECT_EQ(root_.ReadFile("Program Files/Harborlane/psw1").size(), 8u); // the old file is untouched
  root_.WriteFile("platform.ini", "[accounts]\npassword_key=short\n");
  EXPECT_NE(store.WritePassword(u"another", 0).find("11"), std::string::npos);
  // A missing or broken file gives no password.
  root_.WriteFile("platform.ini", std::string("[accounts]\npassword_key=") + kKey + "\n");
  // Five bytes are not a whole block. The store was never reopened, so nothing has been sorted and
  // the account with id 2 is still at index 1.
  root_.WriteFile("Program Files/Harborlane/psw2", "12345");
  EXPECT_FALSE(store.ReadPassword(1, &why));
  fs::remove(store.PasswordPath(3));
  EXPECT_FALSE(store.ReadPassword(2, &why));
  // The fields for editing come back with an empty password, where ReadPassword() reports a
  // failure.
  EXPECT_EQ(FieldsOfAccount(store, 2).password, u"");
}

TEST_F(Stores, BrokenFilesReadWithoutHarm) {
  const std::string good = Utf16Le(u"\"1\",\"One\",\"h\",\"1\",\"l\",\"1\",\"u\",\"0\"\n");
  // The second case keeps 9 bytes, four whole characters and half of the fifth. The third needs
  // its length of 18 spelled out, because it contains zero bytes that would otherwise end the
  // string.
  const std::string cases[] = {
      good + Utf16Le(u"\"2\",\"Tw"),                       // the last line cut short
      good + Utf16Le(u"\"2\",\"Two\"\n").substr(0, 9),     // cut inside a character
      std::string("\xff\xfe\x00\xd8\x22\x00\x0a\x00garbage\x80\x81\x82", 18),
      std::string(4096, '\xff'),
      "",
  };
  for (const std::string& bytes : cases) {
    WriteAccountFile(bytes);
    AccountStore store;
    ASSERT_TRUE(store.Open());
    for (int i = 0; i < store.Count(); ++i) EXPECT_TRUE(store.Get(i)); // every line made a record
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // bytes begin with the good line. Those cases must give two records: the whole one and what is
    // left of the cut one.
    if (bytes.rfind(good, 0) == 0) {
      ASSERT_EQ(store.Count(), 2);
      EXPECT_GE(store.FindByName(u"One"), 0);
    }
  }
  WriteAccountFile(good + Utf16Le(u"\"2\",\"Tw"));
  AccountStore store;
  ASSERT_TRUE(store.Open());
  ASSERT_EQ(store.Count(), 2);
  // A cut line keeps the fields it still had, up to the cut inside the name.
  EXPECT_EQ(store.Get(1)->id, 2);
  EXPECT_EQ(store.Get(1)->name, u"Tw");
}

// The save is made to fail part way in two manners: the process is killed in the middle of
// writing, or the write returns an error. Each time the account file must be byte for byte what it
// was.
TEST_F(Stores, AWriteThatDiesHalfWayLeavesTheOldFileWhole) {
  {
    AccountStore store;
    ASSERT_TRUE(store.Open());
    store.Add(Account(1, u"Office"));
    ASSERT_EQ(store.Close(), "");
  }
  const std::string before = AccountFile();
  for (const bool crash : {true, false}) {
    SCOPED_TRACE(crash ? "killed by the file size limit" : "the disk is full");
    // The limits and signal settings last for the life of a process, and one of the two cases
    // kills it, so the save runs in a child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A file may grow to 1000 bytes only: the new copy cannot be written.
      rlimit size{1000, 1000};
      // The child is meant to die from the signal, so core files are switched off. By default
      // SIGXFSZ ends the process at the write that passes the limit; when it is ignored, that
      // write fails with an error.
      rlimit core{0, 0};
      ::setrlimit(RLIMIT_CORE, &core);
      ::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &size);
      AccountStore store;
      // The exit codes tell the outcomes apart: 3 if the store did not open, 1 if the save
      // reported a failure, 0 if it succeeded. _exit() ends the child at once, so it never carries
      // on with the parent's tests.
      if (!store.Open()) ::_exit(3);
      // Each of these lines has at least 66 characters, 132 bytes, so fifty need more than 6600
      // bytes and are sure to pass the limit of 1000.
      for (int i = 0; i < 50; ++i) store.Add(Account(10 + i, u"Account number " + FromUtf8(std::to_string(i))));
      ::_exit(store.Save().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (crash) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
    EXPECT_EQ(AccountFile(), before);
  }
  // Whatever the failed saves left behind does not get in the way: a new store opens and holds
  // only the first account.
  AccountStore store;
  ASSERT_TRUE(store.Open());
  EXPECT_EQ(Names(store), std::vector<std::string>{"Office"});
}

} // namespace
