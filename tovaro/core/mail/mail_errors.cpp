/*
 * Builds the text shown for a mail failure: a fixed sentence chosen by the kind of failure, then,
 * after a blank line, the store name and the detail, with a colon between them when both are
 * present.
 */
#include "tovaro/core/mail/mail_store.h"

#include "platform/text.h"

namespace quillory::tovaro::mail {

std::u16string_view MailFailureText(MailFailure failure) {
  switch (failure) {
  case MailFailure::None: return u"";
  case MailFailure::NoStore: return u"Default message store not found.";
  case MailFailure::StoreUnavailable: return u"Unspecified error opening message store.";
  case MailFailure::StoreDenied: return u"Access to message stores denied.";
  case MailFailure::FolderDenied: return u"Access denied to folder";
  case MailFailure::ReadFailed: return u"Unspecified error getting properties.";
  }
  return u"";
}

std::u16string MailErrorText(const MailError& error, std::u16string_view storeName) {
  std::u16string text(MailFailureText(error.failure));
  if (storeName.empty() && error.detail.empty()) return text;
  text += u"\n\n";
  if (!storeName.empty()) {
    text += storeName;
    if (!error.detail.empty()) text += u": ";
  }
  // The detail is held as UTF-8 and converted only here, because the shown text is UTF-16.
  text += FromUtf8(error.detail);
  return text;
}

} // namespace quillory::tovaro::mail
