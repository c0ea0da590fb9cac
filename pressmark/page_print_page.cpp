// Printing a whole text in one call: open, paragraph after paragraph with
// page breaks where a page fills, close.
#include "pressmark/pressmark.h"

#include "platform/message_box.h"

int PagPrintPage(const WCHAR* text) {
  PrnJob job = nullptr;
  if (PagOpenByConfig(&job) != PRN_OK) {
    // A driver may hand back its job record even when its port failed; no
    // one else holds it here, so release it with the driver.
    if (job) PrnClose(job);
    qyMessageBox(u"Error connecting to printer", u"PagPrintPage Error", QY_MB_OK | QY_MB_ICONERROR);
    return PRN_ERR_NOT_OPEN;
  }

  const WCHAR* rest = text ? text : u"";
  for (;;) {
    int pageFull = 0;
    const WCHAR* before = rest;
    PagPrintParagraph(job, &rest, 0, &pageFull);
    if (!pageFull) break;
    PagNewPage(job);
    // Each call starts on a fresh page and prints at least one line before
    // it reports a full page; a call that took nothing would repeat forever.
    if (rest == before) break;
  }
  return PagClose(job);
}
