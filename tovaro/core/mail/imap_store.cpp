/*
 * Reads mail folders from an IMAP server over one session that is opened when needed and kept for
 * later calls. ImapStore's calls go through Ready, which reads the password, connects, logs in and
 * maps folders to the server's mailboxes, and then through Examine, which opens the mailbox unless
 * it is open already. The commands themselves run in ImapConnection::Run, which hands untagged
 * responses to a callback until the tagged result arrives. When Run fails, the session is dropped,
 * since unread bytes of the old answer could still follow, and the next call connects afresh. A
 * refusal by the server, such as NO, leaves the session in use.
 */
#include "tovaro/core/mail/imap_store.h"

#include "platform/text.h"
#include "tovaro/core/mail/imap_protocol.h"
#include "tovaro/core/mail/mail_files.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::tovaro::mail {

namespace {

// The largest response taken from a server: a whole message and its framing.
constexpr size_t kLargestResponse = kLargestMailFile + 64 * 1024;

void InitCurl() {
  // curl_global_init is meant to run once per process, and stores may be opened from several
  // threads.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// The account as shown to the user and in messages, with no password in it. The brackets that
// ParseImapUrl took off an IPv6 address are put back, so "::1" reads "[::1]:993".
std::string AccountName(const ImapAccount& account) {
  std::string host = account.host;
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return std::string(account.tls ? "imaps://" : "imap://") + account.user + "@" + host + ":" +
         std::to_string(account.port);
}

} // namespace

// One logged-in session: libcurl's IMAP connection, then our commands over it.
class ImapConnection {
 public:
  // Keeps a reference to the account, which must outlive the connection. ImapStore declares
  // account_ before connection_, so the connection is destroyed first.
  explicit ImapConnection(const ImapAccount& account) : account_(account) {}
  ~ImapConnection() {
    if (curl_) {
      // A failed Connect also ends here, with a handle to free but no session to log out of.
      if (loggedIn_) {
        // A polite goodbye, not waited for long.
        const std::string logout = NextTag() + " LOGOUT\r\n";
        // The 1000 ms bound a wait for room to send; the server's answer is not read.
        SendAll(logout, 1000);
      }
      curl_easy_cleanup(curl_);
    }
  }
  ImapConnection(const ImapConnection&) = delete;
  ImapConnection& operator=(const ImapConnection&) = delete;

  // May be called once per object. On failure curl_ stays set and the destructor frees it.
  bool Connect(const std::string& password, MailError* error) {
    InitCurl();
    curl_ = curl_easy_init();
    if (!curl_) {
      *error = {MailFailure::StoreUnavailable, "cannot start a network session"};
      return false;
    }
    std::string host = account_.host;
    // A URL needs brackets around an IPv6 address, or its colons would run into the port.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    const std::string url = std::string(account_.tls ? "imaps://" : "imap://") + host + ":" + std::to_string(account_.port) + "/";
    const long timeoutMs = static_cast<long>(account_.timeoutSeconds) * 1000;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "imap,imaps");
    // User and password are given apart from the URL, so an '@' or '/' in them needs no encoding.
    curl_easy_setopt(curl_, CURLOPT_USERNAME, account_.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password.c_str());
    // libcurl connects and logs in, then stops and leaves the connection to curl_easy_send and
    // curl_easy_recv.
    curl_easy_setopt(curl_, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // These limits cover the connection and login; later commands are bounded by Wait.
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    // With CURLUSESSL_ALL the login fails with CURLE_USE_SSL_FAILED if the server offers no
    // STARTTLS. With CURLUSESSL_TRY, for this machine, it goes on without.
    if (!account_.tls)
      curl_easy_setopt(curl_, CURLOPT_USE_SSL, IsLoopbackHost(account_.host) ? CURLUSESSL_TRY : CURLUSESSL_ALL);
    if (!account_.caFile.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, account_.caFile.c_str());
    const CURLcode result = curl_easy_perform(curl_);
    // The handle outlives errorText, a local array, so the pointer must be taken back before
    // returning.
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
    if (result != CURLE_OK) {
      const std::string where = account_.host + ":" + std::to_string(account_.port);
      // libcurl's own text for this attempt says more than the general one for the code, but it
      // can be empty.
      const std::string why = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(result));
      switch (result) {
      case CURLE_LOGIN_DENIED:
        *error = {MailFailure::StoreDenied, "the server refused the login of " + account_.user};
        break;
      case CURLE_OPERATION_TIMEDOUT:
        *error = {MailFailure::StoreUnavailable,
                  where + " did not answer within " + std::to_string(account_.timeoutSeconds) + " seconds"};
        break;
      case CURLE_USE_SSL_FAILED:
        *error = {MailFailure::StoreUnavailable, where + " offers no STARTTLS, so the login is not sent (use imaps://)"};
        break;
      default: *error = {MailFailure::StoreUnavailable, "cannot connect to " + where + ": " + why}; break;
      }
      return false;
    }
    curl_socket_t socket = CURL_SOCKET_BAD;
    // Wait needs the socket itself, as curl_easy_send and curl_easy_recv do not block.
    if (curl_easy_getinfo(curl_, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) {
      *error = {MailFailure::StoreUnavailable, "the connection to " + account_.host + " closed after the login"};
      return false;
    }
    socket_ = socket;
    loggedIn_ = true;
    return true;
  }

  // Sends one command and reads its responses up to its tagged result,
  // handing every untagged one to `untagged`. False when the connection
  // failed or timed out (*error set); a NO or BAD result is in *result.
  bool Run(const std::string& command, const std::function<void(std::string_view)>& untagged,
           imap::TaggedResult* result, MailError* error) {
    // A new tag for each command, Q1, Q2 and so on, tells its result from that of another command.
    const std::string tag = NextTag();
    if (!SendAll(tag + " " + command + "\r\n", TimeoutMs())) {
      *error = {MailFailure::ReadFailed, Where() + ": the connection broke while sending " + Verb(command)};
      return false;
    }
    for (;;) {
      std::string response;
      if (!ReadResponse(&response, error, command)) return false;
      if (auto tagged = imap::ParseTagged(response, tag)) {
        *result = *tagged;
        return true;
      }
      // BYE is untagged and no tagged result need follow it, so waiting on would end in a time-out
      // or a closed connection.
      if (response.rfind("* BYE", 0) == 0) {
        *error = {MailFailure::ReadFailed, Where() + ": the server closed the session: " + Trimmed(response.substr(2))};
        return false;
      }
      // Lines that are neither untagged nor our result, such as a "+" continuation, are passed
      // over.
      if (!response.empty() && response[0] == '*') untagged(response);
    }
  }

 private:
  // The search starts at index 4 to step over the space in "UID ": "UID FETCH 1:*" gives "UID
  // FETCH" and "LIST ..." gives "LIST". Error messages thus name the command without its
  // arguments.
  static std::string Verb(const std::string& command) { return command.substr(0, command.find(' ', 4)); }
  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
  }
  int TimeoutMs() const { return account_.timeoutSeconds * 1000; }
  std::string Where() const { return account_.host + ":" + std::to_string(account_.port); }
  std::string NextTag() { return "Q" + std::to_string(++tag_); }

  // True when the socket is ready, and also on an error or hang-up, which the next send or receive
  // then reports. An interrupted poll starts again with the full time.
  bool Wait(short events, int timeoutMs) {
    pollfd fd{static_cast<int>(socket_), events, 0};
    int n;
    do {
      n = ::poll(&fd, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0;
  }

  // The time-out applies to each wait, not to the whole, so a slow but moving transfer is not cut
  // off.
  bool SendAll(const std::string& bytes, int timeoutMs) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      size_t n = 0;
      const CURLcode r = curl_easy_send(curl_, bytes.data() + sent, bytes.size() - sent, &n);
      if (r == CURLE_AGAIN) {
        if (!Wait(POLLOUT, timeoutMs)) return false;
        continue;
      }
      if (r != CURLE_OK) return false;
      sent += n;
    }
    return true;
  }

  // One whole response, literals included.
  bool ReadResponse(std::string* response, MailError* error, const std::string& command) {
    for (;;) {
      // The buffer is tested before the network: one chunk may hold several responses, and waiting
      // for more with a whole one at hand could time out.
      const auto length = imap::ResponseLength(buffer_, kLargestResponse);
      if (!length) {
        *error = {MailFailure::ReadFailed, Where() + ": the answer to " + Verb(command) + " is larger than 512 MB"};
        return false;
      }
      if (*length > 0) {
        response->assign(buffer_, 0, *length);
        buffer_.erase(0, *length);
        return true;
      }
      char chunk[16384];
      size_t n = 0;
      // Receiving comes before polling because TLS data may already sit decrypted inside libcurl,
      // where poll on the socket would not see it.
      const CURLcode r = curl_easy_recv(curl_, chunk, sizeof chunk, &n);
      if (r == CURLE_AGAIN) {
        if (!Wait(POLLIN, TimeoutMs())) {
          *error = {MailFailure::ReadFailed, Where() + " did not answer " + Verb(command) + " within " +
                                                 std::to_string(account_.timeoutSeconds) + " seconds"};
          return false;
        }
        continue;
      }
      // A success with no bytes means that the server closed the connection.
      if (r != CURLE_OK || n == 0) {
        *error = {MailFailure::ReadFailed, Where() + ": the connection closed during " + Verb(command)};
        return false;
      }
      buffer_.append(chunk, n);
    }
  }

  const ImapAccount& account_;
  CURL* curl_ = nullptr;
  curl_socket_t socket_ = CURL_SOCKET_BAD;
  bool loggedIn_ = false;
  unsigned tag_ = 0;
  // Bytes received but not yet returned; it begins at the start of a response.
  std::string buffer_;
};

bool ParseImapUrl(std::string_view url, ImapAccount* account, std::string* problem) {
  // Filled aside and copied at the end, so a failure leaves *account untouched. Success overwrites
  // all of it, so passwordFile, caFile and timeoutSeconds go back to their defaults and must be
  // set afterwards.
  ImapAccount parsed;
  std::string_view rest;
  if (url.rfind("imaps://", 0) == 0) {
    parsed.tls = true;
    rest = url.substr(8);
  } else if (url.rfind("imap://", 0) == 0) {
    rest = url.substr(7);
  } else {
    *problem = "not an imap:// or imaps:// URL";
    return false;
  }
  rest = rest.substr(0, rest.find('/'));
  const size_t at = rest.rfind('@');
  if (at == std::string_view::npos || at == 0) {
    *problem = "the URL names no user (imap://USER@HOST)";
    return false;
  }
  std::string_view user = rest.substr(0, at);
  // Tested before decoding, so a user name that holds a colon can be written with "%3A".
  if (user.find(':') != std::string_view::npos) {
    *problem = "the URL carries a password: name a password file with storeN.passwordfile instead";
    return false;
  }
  // "%40" in a user name stands for '@'.
  std::string decodedUser;
  for (size_t i = 0; i < user.size(); ++i) {
    // Two hex digits must follow: "%40" gives 4 * 16 + 0 = 64, which is '@'. A '%' without them is
    // kept as it stands.
    if (user[i] == '%' && i + 2 < user.size()) {
      auto hex = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1; };
      const int hi = hex(user[i + 1]), lo = hex(user[i + 2]);
      if (hi >= 0 && lo >= 0) {
        decodedUser += static_cast<char>(hi * 16 + lo);
        // The loop's own step passes the '%'; this passes the two digits.
        i += 2;
        continue;
      }
    }
    decodedUser += user[i];
  }
  parsed.user = decodedUser;
  std::string_view hostPort = rest.substr(at + 1);
  std::string_view host = hostPort, port;
  // An IPv6 address has to be in brackets, as otherwise its last colon would be taken for the one
  // before the port.
  if (!hostPort.empty() && hostPort.front() == '[') {
    const size_t close = hostPort.find(']');
    if (close == std::string_view::npos) {
      *problem = "the host's address has no closing ']'";
      return false;
    }
    host = hostPort.substr(1, close - 1);
    if (close + 1 < hostPort.size() && hostPort[close + 1] == ':') port = hostPort.substr(close + 2);
  } else if (const size_t colon = hostPort.rfind(':'); colon != std::string_view::npos) {
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  }
  if (host.empty()) {
    *problem = "the URL names no host";
    return false;
  }
  parsed.host = std::string(host);
  // Stays in force when there is no port or nothing after the colon.
  parsed.port = parsed.tls ? 993 : 143;
  if (!port.empty()) {
    int value = 0;
    for (char c : port) {
      // Stopping above 65535 keeps value from overflowing on a long run of digits: "999999" stops
      // at the sixth digit, with value at 99999. A five-digit 65536 is caught after the loop.
      if (c < '0' || c > '9' || value > 65535) {
        value = -1;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > 65535) {
      *problem = "the port \"" + std::string(port) + "\" is not a number from 1 to 65535";
      return false;
    }
    parsed.port = value;
  }
  *account = parsed;
  return true;
}

bool ReadPasswordFile(const std::string& path, std::string* password, std::string* problem) {
  if (path.empty()) {
    *problem = "no password file is named (storeN.passwordfile in [mail] of platform.ini)";
    return false;
  }
  // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *problem = SystemErrorDetail(path, errno);
    return false;
  }
  struct stat info {};
  std::string bytes;
  // The checks use the open descriptor and not the path, so they apply to the very file that is
  // read.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Any permission bit for group or others refuses the file: 0600 and 0400 pass, 0640 does not.
  if (ok && (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)) {
    ::close(fd);
    *problem = path + ": the password file must belong to you and be readable by you only (chmod 600)";
    return false;
  }
  if (ok) {
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 && bytes.size() < 65536) bytes.append(chunk, static_cast<size_t>(n));
    // Reading also stops at about 64 KB with n above 0, which is no failure; what lies beyond is
    // ignored.
    ok = n >= 0;
  }
  ::close(fd);
  if (!ok) {
    *problem = path + ": not a readable file";
    return false;
  }
  // Without a line feed the whole content is the line. An empty first line gives an empty password
  // and still returns true.
  bytes = bytes.substr(0, bytes.find('\n'));
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  *password = bytes;
  return true;
}

ImapStore::ImapStore(ImapAccount account) : account_(std::move(account)) {}
// Defined here because the unique_ptr needs the complete ImapConnection to delete it.
ImapStore::~ImapStore() = default;

std::u16string ImapStore::DisplayName() const { return FromUtf8(AccountName(account_)); }

// Mailbox names and the open mailbox belong to the session, so they go with it. examinedExists_
// may stay, as it is read only when examined_ matches.
void ImapStore::Drop() {
  connection_.reset();
  mailboxes_.clear();
  examined_.clear();
}

bool ImapStore::Open(MailError* error) {
  // Forces a new session, so that a changed password file or folder list is taken up.
  Drop();
  return Ready(error);
}

bool ImapStore::Ready(MailError* error) {
  if (connection_) return true;
  std::string password, problem;
  if (!ReadPasswordFile(account_.passwordFile, &password, &problem)) {
    *error = {MailFailure::StoreDenied, problem};
    return false;
  }
  // Held locally until the folders are known, so a set connection_ implies a filled mailboxes_. On
  // a failure it is destroyed here and the next call starts over.
  auto connection = std::make_unique<ImapConnection>(account_);
  if (!connection->Connect(password, error)) return false;
  // The folders: a special-use attribute names one first, a folder's name
  // otherwise.
  std::map<FolderKind, std::string> byUse, byName;
  imap::TaggedResult result;
  const bool ran = connection->Run(
      "LIST \"\" \"*\"",
      [&](std::string_view response) {
        const auto entry = imap::ParseList(imap::ParseItems(response));
        // Names that Quote refuses never enter the map, which lets Examine dereference its result
        // unchecked.
        if (!entry || !imap::Quote(entry->name)) return;
        bool selectable = true;
        std::optional<FolderKind> use;
        for (const std::string& attribute : entry->attributes) {
          std::string lower = attribute;
          for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (lower == "\\noselect" || lower == "\\nonexistent") selectable = false;
          if (!use) use = FolderFromSpecialUse(attribute);
        }
        if (!selectable) return;
        // emplace keeps the first mailbox found for a folder; later ones do not replace it.
        if (use) byUse.emplace(*use, entry->name);
        std::string leaf = entry->name;
        // Some servers put the folders below the inbox: with the delimiter ".", "INBOX.Sent" is
        // looked up as "Sent". The full name is what gets stored, as EXAMINE needs it.
        const std::string inboxPrefix = "INBOX" + entry->delimiter;
        if (!entry->delimiter.empty() && leaf.size() > inboxPrefix.size() && leaf.compare(0, inboxPrefix.size(), inboxPrefix) == 0)
          leaf = leaf.substr(inboxPrefix.size());
        if (auto named = FolderFromStoreName(leaf)) byName.emplace(*named, entry->name);
      },
      &result, error);
  if (!ran) {
    // Run reports ReadFailed, but without a folder list the store as a whole cannot be used; the
    // message text is kept.
    error->failure = MailFailure::StoreUnavailable;
    return false;
  }
  if (result.status != "OK") {
    *error = {MailFailure::StoreUnavailable, "the server cannot list the folders: " + result.text};
    return false;
  }
  mailboxes_ = byName;
  // Written over the matches by name, so a folder marked by the server wins over one that is
  // merely called so.
  for (const auto& [kind, name] : byUse) mailboxes_[kind] = name;
  // INBOX is the name IMAP reserves for the inbox, so it holds whatever the list said.
  mailboxes_[FolderKind::Inbox] = "INBOX";
  connection_ = std::move(connection);
  return true;
}

bool ImapStore::Examine(FolderKind folder, uint32_t* exists, bool* present, MailError* error) {
  *present = false;
  *exists = 0;
  auto it = mailboxes_.find(folder);
  // A folder the server lacks is no error: the result is true with *present false, and callers
  // must look at both.
  if (it == mailboxes_.end()) return true;
  *present = true;
  // Already open, so no command is sent and the count is the one taken at its opening.
  if (examined_ == it->second) {
    *exists = examinedExists_;
    return true;
  }
  imap::TaggedResult result;
  uint32_t count = 0;
  // Cleared before the command, because a failed EXAMINE leaves no mailbox open, not even the
  // earlier one.
  examined_.clear();
  if (!connection_->Run(
          "EXAMINE " + *imap::Quote(it->second),
          [&](std::string_view response) {
            if (auto n = imap::ParseExists(imap::ParseItems(response))) count = *n;
          },
          &result, error)) {
    Drop();
    return false;
  }
  if (result.status != "OK") {
    *error = {MailFailure::FolderDenied, "the server does not open " + it->second + ": " + result.text};
    return false;
  }
  examined_ = it->second;
  examinedExists_ = count;
  *exists = count;
  return true;
}

bool ImapStore::ListMessages(FolderKind folder, std::vector<MessageEntry>* messages, MailError* error) {
  messages->clear();
  if (!Ready(error)) return false;
  uint32_t exists = 0;
  bool present = false;
  if (!Examine(folder, &exists, &present, error)) return false;
  // A missing or empty folder is a success with an empty list, and no FETCH is sent.
  if (!present || exists == 0) return true;
  // The numeric UID is kept beside the entry for sorting; as text, "10" would come before "9".
  std::vector<std::pair<uint32_t, MessageEntry>> found;
  imap::TaggedResult result;
  if (!connection_->Run(
          "UID FETCH 1:* (UID INTERNALDATE BODY.PEEK[HEADER.FIELDS (SUBJECT DATE)])",
          [&](std::string_view response) {
            auto fetched = imap::ParseFetch(imap::ParseItems(response));
            // Other untagged responses can come in between and are passed over.
            if (!fetched) return;
            MailMessage summary = ParseMailMessage(fetched->body, MailPart::Headers, fetched->internalDate);
            found.push_back({fetched->uid, {std::to_string(fetched->uid), std::move(summary.subject), std::move(summary.date)}});
          },
          &result, error)) {
    Drop();
    return false;
  }
  if (result.status != "OK") {
    *error = {MailFailure::ReadFailed, "the server does not list " + mailboxes_[folder] + ": " + result.text};
    return false;
  }
  // The server may answer in any order; the list is given by ascending UID.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [uid, entry] : found) messages->push_back(std::move(entry));
  return true;
}

bool ImapStore::ReadMessage(FolderKind folder, const std::string& key, MailMessage* message, MailError* error) {
  // The key goes into the command unquoted, so anything but digits, such as "1:*", would change
  // what is asked for. Ten digits are enough for the largest UID, 4294967295.
  if (key.empty() || key.size() > 10 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    *error = {MailFailure::ReadFailed, AccountName(account_) + ": no message " + key};
    return false;
  }
  if (!Ready(error)) return false;
  uint32_t exists = 0;
  bool present = false;
  if (!Examine(folder, &exists, &present, error)) return false;
  std::optional<imap::FetchEntry> fetched;
  imap::TaggedResult result;
  if (present &&
      !connection_->Run(
          "UID FETCH " + key + " (UID INTERNALDATE BODY.PEEK[])",
          [&](std::string_view response) {
            auto entry = imap::ParseFetch(imap::ParseItems(response));
            // Compared as text, so a key must have the form ListMessages gave it: "007" matches
            // nothing, though the server may return message 7.
            if (entry && std::to_string(entry->uid) == key) fetched = std::move(entry);
          },
          &result, error)) {
    Drop();
    return false;
  }
  // Reached for a missing folder, for a UID the server does not know, which brings no FETCH, and
  // for a refused command.
  if (!fetched) {
    *error = {MailFailure::ReadFailed, AccountName(account_) + ": no message " + key + " in " +
                                           ToUtf8(FolderDisplayName(folder))};
    return false;
  }
  *message = ParseMailMessage(fetched->body, MailPart::Whole, fetched->internalDate);
  return true;
}

} // namespace quillory::tovaro::mail
