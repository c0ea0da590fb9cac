#pragma once
// An IMAP account, read-only: libcurl connects (TLS for imaps://, STARTTLS
// for imap:// to any host but this machine) and logs in; the folders are then
// opened with EXAMINE and messages fetched with BODY.PEEK, so no flag on the
// server changes. Every network step has a time-out. A message's key is its
// UID.
#include "tovaro/core/mail/mail_store.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillory::tovaro::mail {

struct ImapAccount {
  bool tls = false;     // imaps://
  std::string host;
  int port = 0;         // 143 or 993 when the URL names none
  std::string user;
  std::string passwordFile; // readable by its owner only
  std::string caFile;       // certificates to trust besides the system's, if any
  int timeoutSeconds = 30;
};

// Reads "imap://user@host:port" or "imaps://..." (a path after the host is
// ignored). False with the reason for a URL that is not one, or one that
// carries a password.
bool ParseImapUrl(std::string_view url, ImapAccount* account, std::string* problem);

// Reads the account's password from its file: the first line, the file
// belonging to the user and readable by no one else. False with the reason.
bool ReadPasswordFile(const std::string& path, std::string* password, std::string* problem);

class ImapConnection;

class ImapStore : public MailStore {
 public:
  explicit ImapStore(ImapAccount account);
  ~ImapStore() override;
  std::u16string DisplayName() const override;
  bool Open(MailError* error) override;
  bool ListMessages(FolderKind folder, std::vector<MessageEntry>* messages, MailError* error) override;
  bool ReadMessage(FolderKind folder, const std::string& key, MailMessage* message, MailError* error) override;

 private:
  // Connects and finds the folders when not connected yet.
  bool Ready(MailError* error);
  // EXAMINE of the folder's mailbox; false when it has none (*exists 0).
  bool Examine(FolderKind folder, uint32_t* exists, bool* present, MailError* error);
  void Drop();

  ImapAccount account_;
  std::unique_ptr<ImapConnection> connection_;
  std::map<FolderKind, std::string> mailboxes_; // the server's mailbox of each folder
  std::string examined_;                        // the mailbox open now
  uint32_t examinedExists_ = 0;
};

} // namespace quillory::tovaro::mail
