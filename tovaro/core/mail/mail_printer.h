#pragma once
// Printing one message as a small report through the report builder: a
// two-column table of its headers, then its body line by line.
#include "tovaro/core/mail/mail_message.h"

namespace quillory::tovaro::mail {

// The table's rows are Subject, Date, From, To and, only when there is one,
// Cc (labels 20 %, values 80 % of the width); the body follows as lines
// (see BodyLines). The result is shown (ShowPrintResult) and returned; a
// report that cannot be made shows "Failed to initiate Print Job" and gives
// -1 without printing.
int PrintMailMessage(const std::u16string& subject, const std::u16string& date, const std::u16string& from,
                     const std::u16string& to, const std::u16string& cc, const std::u16string& body);
int PrintMailMessage(const MailMessage& message);

} // namespace quillory::tovaro::mail
