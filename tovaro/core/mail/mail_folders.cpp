/*
 * Maps the five folder kinds to and from text: display names, one-word tokens, the names that
 * stores give their folders, and IMAP special-use attributes. The lookups from text ignore ASCII
 * case and return nothing when no name matches, which leaves the unknown folder to the caller.
 */
#include "tovaro/core/mail/mail_folders.h"


namespace quillory::tovaro::mail {

namespace {

// Folds only A to Z and ignores the locale, so other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

struct StoreName {
  std::string_view name;
  FolderKind kind;
};

// Several names may lead to one kind. Names are compared whole, so "Sent" matches but "Sent 2020"
// does not.
constexpr StoreName kStoreNames[] = {
    {"inbox", FolderKind::Inbox},
    {"drafts", FolderKind::Drafts},
    {"draft", FolderKind::Drafts},
    {"outbox", FolderKind::Outbox},
    {"unsent messages", FolderKind::Outbox},
    {"queue", FolderKind::Outbox},
    {"sent", FolderKind::SentItems},
    {"sent items", FolderKind::SentItems},
    {"sent messages", FolderKind::SentItems},
    {"sent mail", FolderKind::SentItems},
    {"trash", FolderKind::Deleted},
    {"deleted", FolderKind::Deleted},
    {"deleted items", FolderKind::Deleted},
    {"deleted messages", FolderKind::Deleted},
    {"bin", FolderKind::Deleted},
};

} // namespace

std::u16string FolderDisplayName(FolderKind kind) {
  switch (kind) {
  case FolderKind::Inbox: return u"Inbox";
  case FolderKind::Drafts: return u"Drafts";
  case FolderKind::Outbox: return u"Outbox";
  case FolderKind::Deleted: return u"Deleted";
  case FolderKind::SentItems: return u"Sent Items";
  }
  // Reached only for a value outside the enum.
  return {};
}

std::string_view FolderToken(FolderKind kind) {
  switch (kind) {
  case FolderKind::Inbox: return "inbox";
  case FolderKind::Drafts: return "drafts";
  case FolderKind::Outbox: return "outbox";
  case FolderKind::Deleted: return "deleted";
  case FolderKind::SentItems: return "sent";
  }
  return {};
}

std::optional<FolderKind> FolderFromName(std::string_view name) {
  for (FolderKind kind : kFolderListOrder) {
    if (EqualNoCase(name, FolderToken(kind))) return kind;
    const std::u16string display = FolderDisplayName(kind);
    // The display names are plain ASCII, so narrowing each char16_t to char loses nothing; a
    // display name with other letters would break this comparison.
    if (std::string(display.begin(), display.end()).size() == name.size() &&
        EqualNoCase(name, std::string(display.begin(), display.end())))
      return kind;
  }
  return std::nullopt;
}

std::optional<FolderKind> FolderFromStoreName(std::string_view storeName) {
  for (const StoreName& entry : kStoreNames)
    if (EqualNoCase(storeName, entry.name)) return entry.kind;
  return std::nullopt;
}

// The backslash is part of the attribute's name. Inbox and Outbox cannot result from this lookup.
std::optional<FolderKind> FolderFromSpecialUse(std::string_view attribute) {
  if (EqualNoCase(attribute, "\\Drafts")) return FolderKind::Drafts;
  if (EqualNoCase(attribute, "\\Sent")) return FolderKind::SentItems;
  if (EqualNoCase(attribute, "\\Trash")) return FolderKind::Deleted;
  return std::nullopt;
}

} // namespace quillory::tovaro::mail
