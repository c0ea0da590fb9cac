/*
 * Lays out one message as a report: a table of headers, then the body as separate lines of text.
 * Begin must succeed before the report is used, the rows must lie between BeginTable and EndTable,
 * and the result of End is passed back to the caller.
 */
#include "tovaro/core/mail/mail_printer.h"

#include "tovaro/core/formwork_binding.h"
#include "tovaro/core/mail/body_lines.h"

namespace quillory::tovaro::mail {

namespace {

// The two widths share one row and add up to 100.
constexpr unsigned kLabelPercent = 20;
constexpr unsigned kValuePercent = 80;

void HeaderRow(FormworkReport* report, const char16_t* label, const std::u16string& value) {
  formwork::BeginTableRow(report);
  formwork::AddTableCell(report, label, kLabelPercent);
  formwork::AddTableCell(report, value.c_str(), kValuePercent);
  formwork::EndTableRow(report);
}

} // namespace

int PrintMailMessage(const std::u16string& subject, const std::u16string& date, const std::u16string& from,
                     const std::u16string& to, const std::u16string& cc, const std::u16string& body) {
  ReportJob job;
  if (!job.Begin(u"Lettrin")) return -1;
  FormworkReport* report = job.report();
  formwork::BeginTable(report, 100, 0);
  HeaderRow(report, u"Subject: ", subject);
  HeaderRow(report, u"Date: ", date);
  HeaderRow(report, u"From: ", from);
  HeaderRow(report, u"To: ", to);
  // The other rows are kept even when their value is empty.
  if (!cc.empty()) HeaderRow(report, u"Cc: ", cc);
  formwork::EndTable(report);
  for (const std::u16string& line : BodyLines(body)) formwork::AddText(report, line.c_str());
  return job.End();
}

int PrintMailMessage(const MailMessage& m) { return PrintMailMessage(m.subject, m.date, m.from, m.to, m.cc, m.body); }

} // namespace quillory::tovaro::mail
