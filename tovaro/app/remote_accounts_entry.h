#pragma once
// "Remote Accounts...": the accounts of the conversion servers and their
// users; afterwards the account store is saved.
class QWidget;

namespace quillory::tovaro::app {
void OpenRemoteAccounts(QWidget* parent);
}
