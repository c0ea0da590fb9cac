#pragma once
// A message store: a user's Maildir tree, mbox files or IMAP account, seen
// as the five folders of the mail printer, each a list of messages.
#include "tovaro/core/mail/mail_folders.h"
#include "tovaro/core/mail/mail_message.h"

#include <string>
#include <vector>

namespace quillory::tovaro::mail {

// What went wrong, as the mail printer tells the user.
enum class MailFailure {
  None,
  NoStore,          // "Default message store not found."
  StoreUnavailable, // "Unspecified error opening message store."
  StoreDenied,      // "Access to message stores denied."
  FolderDenied,     // "Access denied to folder"
  ReadFailed,       // "Unspecified error getting properties."
};

struct MailError {
  MailFailure failure = MailFailure::None;
  std::string detail; // what failed and why, naming the file, host or folder
};

// The message shown for a failure: its sentence, then the store and the
// detail ("Access to message stores denied.\n\nimap://ann@host:143: the
// server refused the login").
std::u16string MailErrorText(const MailError& error, std::u16string_view storeName);
// The sentence alone.
std::u16string_view MailFailureText(MailFailure failure);

// A message as a folder lists it.
struct MessageEntry {
  std::string key;        // the message within its folder: a file name, a position, a UID
  std::u16string subject;
  std::u16string date;
};

class MailStore {
 public:
  virtual ~MailStore() = default;
  // How the store is shown: its path or its URL without a password.
  virtual std::u16string DisplayName() const = 0;
  // Makes the store ready (an IMAP account connects and logs in). False
  // with the reason in *error.
  virtual bool Open(MailError* error) = 0;
  // The folder's messages in the order the store keeps them (oldest first).
  // A folder the store does not have lists nothing and succeeds.
  virtual bool ListMessages(FolderKind folder, std::vector<MessageEntry>* messages, MailError* error) = 0;
  // One whole message, by the key its listing gave.
  virtual bool ReadMessage(FolderKind folder, const std::string& key, MailMessage* message, MailError* error) = 0;
};

} // namespace quillory::tovaro::mail
