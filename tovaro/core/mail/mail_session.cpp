/*
 * Keeps the state of a dialog in which the user picks a store, then a folder, then a message. Each
 * choice refreshes what lies below it: selecting a store opens it and selects its first folder,
 * and selecting a folder lists its messages. An index of -1 means that nothing is selected.
 */
#include "tovaro/core/mail/mail_session.h"

#include <algorithm>

namespace quillory::tovaro::mail {

MailSession::MailSession(std::vector<std::unique_ptr<MailStore>> stores, Show show)
    : stores_(std::move(stores)), show_(std::move(show)) {
  // Each store goes to the top of the list: the last one ends up first.
  std::reverse(stores_.begin(), stores_.end());
}

void MailSession::Start() {
  storeNames_.clear();
  for (const auto& store : stores_) storeNames_.push_back(store->DisplayName());
  if (stores_.empty()) {
    ShowError({MailFailure::NoStore, "no mail store is set up: name one as store1= in the [mail] section of "
                                     "platform.ini, or keep your mail in ~/Maildir"},
              nullptr);
    return;
  }
  SelectStore(0);
}

MailStore* MailSession::CurrentStore() const {
  return store_ >= 0 && store_ < static_cast<int>(stores_.size()) ? stores_[static_cast<size_t>(store_)].get() : nullptr;
}

void MailSession::ShowError(const MailError& error, const MailStore* store) {
  if (show_) show_(MailErrorText(error, store ? store->DisplayName() : std::u16string()));
}

void MailSession::SelectStore(int index) {
  folderNames_.clear();
  folders_.clear();
  subjects_.clear();
  keys_.clear();
  // The old store's lists and selections are cleared before the new store is opened, so a failed
  // Open leaves nothing of them on show.
  folder_ = message_ = -1;
  store_ = index >= 0 && index < static_cast<int>(stores_.size()) ? index : -1;
  MailStore* store = CurrentStore();
  if (!store) return;
  MailError error;
  if (!store->Open(&error)) {
    ShowError(error, store);
    return;
  }
  // Both lists are filled in step, so a row's index also finds its kind.
  for (FolderKind kind : kFolderListOrder) {
    folders_.push_back(kind);
    folderNames_.push_back(FolderDisplayName(kind));
  }
  SelectFolder(0);
}

void MailSession::SelectFolder(int index) {
  // An index out of range becomes -1, and ListMessages then just empties the message list.
  folder_ = index >= 0 && index < static_cast<int>(folders_.size()) ? index : -1;
  ListMessages();
}

void MailSession::ListMessages() {
  subjects_.clear();
  keys_.clear();
  message_ = -1;
  MailStore* store = CurrentStore();
  if (!store || folder_ < 0) return;
  std::vector<MessageEntry> entries;
  MailError error;
  if (!store->ListMessages(folders_[static_cast<size_t>(folder_)], &entries, &error)) {
    ShowError(error, store);
    return;
  }
  // Each message goes to the top of the list.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    subjects_.push_back(it->subject);
    // The key shares its subject's index: entries a, b, c give rows c, b, a, and row 0 holds the
    // key of c.
    keys_.push_back(it->key);
  }
  if (!subjects_.empty()) message_ = 0;
}

void MailSession::SelectMessage(int index) {
  message_ = index >= 0 && index < static_cast<int>(subjects_.size()) ? index : -1;
}

std::optional<MailMessage> MailSession::SelectedMessage() {
  MailStore* store = CurrentStore();
  // A message_ of 0 or more is a valid index into keys_, because ListMessages and SelectMessage
  // keep it within the list.
  if (!store || folder_ < 0 || message_ < 0) return std::nullopt;
  MailMessage message;
  MailError error;
  if (!store->ReadMessage(folders_[static_cast<size_t>(folder_)], keys_[static_cast<size_t>(message_)], &message, &error)) {
    ShowError(error, store);
    return std::nullopt;
  }
  // The list's subject replaces the parsed one, so the printout matches the chosen row.
  message.subject = subjects_[static_cast<size_t>(message_)];
  return message;
}

} // namespace quillory::tovaro::mail
