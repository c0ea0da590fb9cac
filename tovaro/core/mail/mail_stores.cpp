/*
 * Creates the message stores named in the platform settings and converts message ids to and from
 * text. ConfiguredStores hands each numbered setting to MakeStore, which picks an IMAP, mbox or
 * Maildir store from the form of the value and from what is on disk. A malformed value still
 * becomes a store, one that fails with the reason when opened. With no store set, a Maildir in the
 * home folder serves instead.
 */
#include "tovaro/core/mail/mail_stores.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "tovaro/core/mail/imap_store.h"
#include "tovaro/core/mail/maildir_store.h"
#include "tovaro/core/mail/mbox_store.h"

#include <sys/stat.h>

namespace quillory::tovaro::mail {

namespace {

constexpr int kMostStores = 99;
constexpr int kDefaultTimeoutSeconds = 30;

// A store whose setting cannot be used: it says why when opened.
class UnusableStore : public MailStore {
 public:
  UnusableStore(std::string name, MailError error) : name_(std::move(name)), error_(std::move(error)) {}
  std::u16string DisplayName() const override { return FromUtf8(name_); }
  bool Open(MailError* error) override {
    *error = error_;
    return false;
  }
  // Listing and reading fail with the stored reason too, whether or not Open was called before.
  bool ListMessages(FolderKind, std::vector<MessageEntry>*, MailError* error) override { return Open(error); }
  bool ReadMessage(FolderKind, const std::string&, MailMessage*, MailError* error) override { return Open(error); }

 private:
  std::string name_;
  MailError error_;
};

std::string Setting(const std::string& key) {
  char value[4096];
  const int n = qyGetPlatformSetting("mail", key.c_str(), nullptr, value, sizeof value);
  // Callers cannot tell a missing setting from an empty one.
  return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

std::string Home() {
  char home[4096];
  return qyHomeFolder(home, sizeof home) < 0 ? std::string() : std::string(home);
}

std::string ExpandHome(const std::string& path) {
  if (path == "~") return Home();
  // substr(1) keeps the slash: with the home folder /home/u, ~/Mail becomes /home/u/Mail. A form
  // such as ~other/Mail is left alone, and MakeStore then refuses it as no full path.
  if (path.rfind("~/", 0) == 0) return Home() + path.substr(1);
  return path;
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int TimeoutSetting() {
  const std::string text = Setting("timeout");
  // Four digits at most are summed, so value cannot overflow. "60" gives 60, while "0", "3601",
  // "30s" and "10000" give the default of 30.
  if (text.empty() || text.size() > 4) return kDefaultTimeoutSeconds;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kDefaultTimeoutSeconds;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 3600 ? value : kDefaultTimeoutSeconds;
}

} // namespace

std::unique_ptr<MailStore> MakeStore(const std::string& value, const std::string& passwordFile,
                                     const std::string& caFile, int timeoutSeconds) {
  if (value.rfind("imap://", 0) == 0 || value.rfind("imaps://", 0) == 0) {
    ImapAccount account;
    std::string problem;
    if (!ParseImapUrl(value, &account, &problem)) {
      // Never show a password that the URL may carry.
      const size_t at = value.rfind('@');
      // Everything between the scheme and the last @ is replaced by dots, so a password that
      // itself contains an @ is hidden whole.
      const std::string shown = at == std::string::npos ? value : value.substr(0, value.find("//") + 2) + "...@" + value.substr(at + 1);
      return std::make_unique<UnusableStore>(shown, MailError{MailFailure::StoreUnavailable, problem});
    }
    account.passwordFile = ExpandHome(passwordFile);
    account.caFile = ExpandHome(caFile);
    account.timeoutSeconds = timeoutSeconds;
    return std::make_unique<ImapStore>(std::move(account));
  }
  const std::string path = ExpandHome(value);
  if (path.empty() || path[0] != '/')
    return std::make_unique<UnusableStore>(value, MailError{MailFailure::StoreUnavailable,
                                                            "a store is a full path (or ~/...), an imap:// or an imaps:// URL"});
  // A regular file, or a folder that is not a Maildir, is treated as mbox. Any other path, even
  // one that does not exist, becomes a Maildir store.
  if (IsFile(path) || (!IsMaildir(path) && std::filesystem::is_directory(path))) return std::make_unique<MboxStore>(path);
  return std::make_unique<MaildirStore>(path);
}

std::vector<std::unique_ptr<MailStore>> ConfiguredStores() {
  std::vector<std::unique_ptr<MailStore>> stores;
  const int timeout = TimeoutSetting();
  for (int n = 1; n <= kMostStores; ++n) {
    const std::string key = "store" + std::to_string(n);
    const std::string value = Setting(key);
    // Gaps in the numbering are allowed: with only store1 and store3 set, the list holds two
    // stores, at positions 0 and 1.
    if (value.empty()) continue;
    stores.push_back(MakeStore(value, Setting(key + ".passwordfile"), Setting(key + ".cafile"), timeout));
  }
  // A malformed setting also fills the list, so it keeps this default from being used.
  if (stores.empty()) {
    const std::string home = Home();
    if (!home.empty() && IsMaildir(home + "/Maildir")) stores.push_back(std::make_unique<MaildirStore>(home + "/Maildir"));
  }
  return stores;
}

// Store 2, the sent folder and key 17 give "2:sent:17", which ParseMessageId reads back.
std::string FormatMessageId(const MessageId& id) {
  return std::to_string(id.store) + ":" + std::string(FolderToken(id.folder)) + ":" + id.key;
}

std::optional<MessageId> ParseMessageId(std::string_view text) {
  const size_t first = text.find(':');
  // One or two digits may precede the first colon, enough for kMostStores.
  if (first == std::string_view::npos || first == 0 || first > 2) return std::nullopt;
  const size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos || second + 1 >= text.size()) return std::nullopt;
  MessageId id;
  for (char c : text.substr(0, first)) {
    if (c < '0' || c > '9') return std::nullopt;
    id.store = id.store * 10 + (c - '0');
  }
  if (id.store < 1) return std::nullopt;
  const auto folder = FolderFromName(text.substr(first + 1, second - first - 1));
  if (!folder) return std::nullopt;
  id.folder = *folder;
  // The key runs to the end of the text, so colons within it survive, as in Maildir file names
  // that end in ":2,S".
  id.key = std::string(text.substr(second + 1));
  return id;
}

} // namespace quillory::tovaro::mail
