#include "tovaro/app/remote_accounts_entry.h"

#include "tovaro/core/print_result.h"

namespace quillory::tovaro::app {

// The account dialogs are not part of this build yet: say so rather than do
// nothing.
void OpenRemoteAccounts(QWidget*) { ShowApplicationMessage(u"Remote accounts are not available."); }

} // namespace quillory::tovaro::app
