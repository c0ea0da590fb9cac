#pragma once
// A Maildir tree: the inbox is the tree's own cur/ and new/ folders, the
// other folders are its sub-folders, named as Maildir++ does (".Sent") or
// as a plain folder ("Sent"). A message's key is its file name without the
// flags after ':'.
#include "tovaro/core/mail/mail_store.h"

#include <filesystem>

namespace quillory::tovaro::mail {

// True when the folder is a Maildir (it has a cur/ folder).
bool IsMaildir(const std::filesystem::path& path);

class MaildirStore : public MailStore {
 public:
  explicit MaildirStore(std::filesystem::path root) : root_(std::move(root)) {}
  std::u16string DisplayName() const override;
  bool Open(MailError* error) override;
  bool ListMessages(FolderKind folder, std::vector<MessageEntry>* messages, MailError* error) override;
  bool ReadMessage(FolderKind folder, const std::string& key, MailMessage* message, MailError* error) override;

 private:
  // The Maildir folder of a kind; empty when the tree has none.
  std::filesystem::path FolderPath(FolderKind folder) const;
  std::filesystem::path root_;
};

} // namespace quillory::tovaro::mail
