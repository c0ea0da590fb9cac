#include "tovaro/app/remote_accounts_entry.h"

#include "tovaro/app/account_dialogs.h"

namespace quillory::tovaro::app {

void OpenRemoteAccounts(QWidget* parent) {
  ManageAccountsDialog dialog(parent);
  dialog.exec(); // the store is saved and closed when the dialog ends
}

} // namespace quillory::tovaro::app
