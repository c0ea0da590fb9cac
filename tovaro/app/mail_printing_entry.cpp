/*
 * Runs the mail dialog over the parent with the configured stores and returns when it closes.
 */
#include "tovaro/app/mail_printing_entry.h"

#include "tovaro/app/mail_dialogs.h"
#include "tovaro/core/mail/mail_stores.h"

namespace quillory::tovaro::app {

void OpenPrintMail(QWidget* parent) {
  MailPrintDialog dialog(mail::ConfiguredStores(), parent);
  dialog.exec();
}

} // namespace quillory::tovaro::app
