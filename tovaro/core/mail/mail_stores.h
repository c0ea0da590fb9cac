#pragma once
// The user's message stores, as the platform settings name them:
//   [mail]
//   store1=~/Maildir                      a Maildir tree
//   store2=~/.thunderbird/x.default/Mail/Local Folders   a folder of mbox files
//   store3=imaps://ann@mail.example.org   an IMAP account
//   store3.passwordfile=~/.config/quillory/mail-password   (chmod 600)
//   store3.cafile=/etc/ssl/certs/company.pem              (optional)
//   timeout=30                            seconds for each network step
// With no store named, ~/Maildir when it exists.
#include "tovaro/core/mail/mail_store.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillory::tovaro::mail {

// A path or URL of a store as the settings give it ("~/" is the home folder).
std::unique_ptr<MailStore> MakeStore(const std::string& value, const std::string& passwordFile,
                                     const std::string& caFile, int timeoutSeconds);

// Every configured store, in the order of their numbers. A setting that
// names no usable store still gives a store, whose Open says why.
std::vector<std::unique_ptr<MailStore>> ConfiguredStores();

// A message's id for the command line: "STORE:FOLDER:KEY", the store
// counted from 1 ("1:inbox:1734600000.M1P2.host").
struct MessageId {
  int store = 0;
  FolderKind folder = FolderKind::Inbox;
  std::string key;
};
std::string FormatMessageId(const MessageId& id);
std::optional<MessageId> ParseMessageId(std::string_view text);

} // namespace quillory::tovaro::mail
