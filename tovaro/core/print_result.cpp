/*
 * Turns the number a print job ends with into a sentence and shows it in a message box.
 * ShowPrintResult stays silent for 0, so callers can pass on any result without testing it first.
 */
#include "tovaro/core/print_result.h"

#include "platform/message_box.h"
#include "platform/text.h"

namespace quillory::tovaro {

std::u16string PrintResultMessage(int result) {
  switch (result) {
  case 0: return {};
  case 1: return u"Could not open file";
  case 3:
    return u"A Printer connection error occurred.\n\nCheck that the printer is turned on and loaded with "
           u"paper.\n\nPlease Try again.";
  case 5: return u"Unsupported file type";
  case 8: return u"No Data to print.";
  case 100: return u"Printer is offline";
  case 101: return u"Print is out of paper.";
  case 102: return u"Printer has a paper jam";
  case 103: return u"Printer cover is open";
  case 104: return u"Printer has timed out";
  case 105: return u"Print job was cancelled";
  // Numbers between the named ones land here too: 2 gives "Error occurred: 2".
  default: return FromUtf8("Error occurred: " + std::to_string(result));
  }
}

void ShowApplicationMessage(std::u16string_view text) {
  // A view need not end in a zero, which c_str() guarantees for the copy.
  std::u16string copy(text);
  qyMessageBox(copy.c_str(), kApplicationTitle, QY_MB_OK);
}

void ShowPrintResult(int result) {
  if (result != 0) ShowApplicationMessage(PrintResultMessage(result));
}

} // namespace quillory::tovaro
