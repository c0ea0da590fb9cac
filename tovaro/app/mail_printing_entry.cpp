#include "tovaro/app/mail_printing_entry.h"

#include "tovaro/core/print_result.h"

namespace quillory::tovaro::app {

// Mail printing is not part of this build yet: say so rather than do nothing.
void OpenPrintMail(QWidget*) { ShowApplicationMessage(u"Mail printing is not available."); }

} // namespace quillory::tovaro::app
