#pragma once
// What the mail printing dialog shows and does, without its widgets: the
// store list, the five folders and the messages of the chosen one, which
// entry is selected, when Print is enabled, and the message to print.
// Failures are shown through `show` (one message box each) and leave the
// affected list empty; the session stays usable.
#include "tovaro/core/mail/mail_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillory::tovaro::mail {

class MailSession {
 public:
  using Show = std::function<void(const std::u16string& text)>;
  MailSession(std::vector<std::unique_ptr<MailStore>> stores, Show show);

  // Fills the store list (each store put at the top of the list, so the list
  // reads in the reverse of the stores' order), opens entry 0 and lists its
  // inbox. No store at all shows "Default message store not found.".
  void Start();

  const std::vector<std::u16string>& storeNames() const { return storeNames_; }
  const std::vector<std::u16string>& folderNames() const { return folderNames_; }
  // The subjects, newest first (the reverse of the order the folder keeps).
  const std::vector<std::u16string>& messageSubjects() const { return subjects_; }
  int storeIndex() const { return store_; }
  int folderIndex() const { return folder_; }
  int messageIndex() const { return message_; }
  bool printEnabled() const { return !subjects_.empty(); }

  // A new store opens it and lists its folders (Inbox, Drafts, Outbox,
  // Sent Items, Deleted; entry 0 selected) and the inbox's messages.
  void SelectStore(int index);
  // A new folder lists its messages (entry 0 selected when there are any).
  void SelectFolder(int index);
  void SelectMessage(int index);

  // The selected message read whole, its subject the list's text; nothing
  // (after showing why) when it cannot be read.
  std::optional<MailMessage> SelectedMessage();

 private:
  MailStore* CurrentStore() const;
  void ListMessages();
  void ShowError(const MailError& error, const MailStore* store);

  std::vector<std::unique_ptr<MailStore>> stores_; // in the list's order
  Show show_;
  std::vector<std::u16string> storeNames_, folderNames_, subjects_;
  std::vector<FolderKind> folders_;
  std::vector<std::string> keys_;
  int store_ = -1, folder_ = -1, message_ = -1;
};

} // namespace quillory::tovaro::mail
