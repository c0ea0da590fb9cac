#pragma once
// mbox stores: one mbox file, which is the inbox, or a folder of mbox files
// as desktop mail programs keep them ("Inbox", "Drafts", "Sent", "Trash",
// "Unsent Messages", with or without ".mbox"). A message's key is its
// position in the file, from 1.
#include "tovaro/core/mail/mail_store.h"

#include <filesystem>

namespace quillory::tovaro::mail {

class MboxStore : public MailStore {
 public:
  explicit MboxStore(std::filesystem::path path) : path_(std::move(path)) {}
  std::u16string DisplayName() const override;
  bool Open(MailError* error) override;
  bool ListMessages(FolderKind folder, std::vector<MessageEntry>* messages, MailError* error) override;
  bool ReadMessage(FolderKind folder, const std::string& key, MailMessage* message, MailError* error) override;

 private:
  // The mbox file of a kind; empty when the store has none.
  std::filesystem::path FolderFile(FolderKind folder) const;
  std::filesystem::path path_;
};

} // namespace quillory::tovaro::mail
