#pragma once
// The five folders a message store offers the mail printer, and how the
// folders of a real store map onto them.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::tovaro::mail {

enum class FolderKind { Inbox, Drafts, Outbox, Deleted, SentItems };

// The order in which the folder list shows them: Inbox, Drafts, Outbox,
// Sent Items, Deleted.
inline constexpr std::array<FolderKind, 5> kFolderListOrder{FolderKind::Inbox, FolderKind::Drafts, FolderKind::Outbox,
                                                            FolderKind::SentItems, FolderKind::Deleted};

// "Inbox", "Drafts", "Outbox", "Deleted", "Sent Items".
std::u16string FolderDisplayName(FolderKind kind);
// A one-word name for message ids and the command line: "inbox", "drafts",
// "outbox", "deleted", "sent".
std::string_view FolderToken(FolderKind kind);
// A folder named by its display name or its token, in any case.
std::optional<FolderKind> FolderFromName(std::string_view name);

// The folder that a store's folder of this name stands for, by the names
// mail programs give them ("Sent", "Sent Messages", "Trash", "Deleted Items",
// "Unsent Messages", ...); matched without regard to case. "INBOX" is the
// inbox. Nothing for any other name.
std::optional<FolderKind> FolderFromStoreName(std::string_view storeName);

// The folder an IMAP special-use attribute (RFC 6154) marks: \Drafts, \Sent,
// \Trash. Nothing for the others.
std::optional<FolderKind> FolderFromSpecialUse(std::string_view attribute);

} // namespace quillory::tovaro::mail
