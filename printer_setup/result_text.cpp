/*
 * Turns a result code into a sentence for the user. DescribeFailure weighs two sources, the reason
 * text recorded by lower layers and the fixed meaning of the code. The recorded reason outlives
 * the call that set it, so ForgetFailureReason has to run before a step whose failure will be
 * described.
 */
#include "printer_setup/result_text.h"

#include "drivers/common/driver_contract.h"
#include "platform/error_detail.h"

#include <vector>

namespace quillory::setup {

// A code without a case here still gets a sentence from the default.
std::string MeaningOfResult(int result) {
  switch (result) {
  case PRN_OK: return "no error";
  case PRN_ERR_NO_JOB: return "the print job was lost";
  case PRN_ERR_NOT_OPEN: return "the printer could not be opened or the page could not be sent";
  case PRN_ERR_ALREADY_OPEN: return "the printer could not be opened";
  case PRN_ERR_FAILED: return "memory, a picture or the text layout failed";
  case PRN_ERR_PORT: return "the connection to the printer failed";
  case PRN_ERR_NOT_SUPPORTED: return "the printer cannot do this";
  case PRN_ERR_BAD_OPTION: return "the printer does not take this option";
  case PRN_ERR_LOAD_DRIVER: return "the printer driver could not be loaded";
  case PRN_ERR_DEVICE: return "the printer reported a fault";
  case PRN_ERR_NO_REPLY: return "the printer did not answer";
  case PRN_ERR_PORT_OTHER: return "the printer port is not available";
  case PRN_STATUS_OFFLINE: return "the printer is offline";
  case PRN_STATUS_PAPER_OUT: return "the printer is out of paper";
  case PRN_STATUS_PAPER_JAM: return "the printer has a paper jam";
  case PRN_STATUS_COVER_OPEN: return "the printer cover is open";
  case PRN_STATUS_TIMEOUT: return "the printer timed out";
  case PRN_STATUS_CANCELLED: return "the print job was cancelled";
  default: return "the printer did not take the job";
  }
}

// Printer states are recognised by their numeric range, so a new state needs a value between
// PRN_STATUS_OFFLINE and PRN_STATUS_CANCELLED as well as its own case above. A recorded reason is
// used for the other codes only when its length is positive.
std::string DescribeFailure(int result) {
  std::vector<char> detail(4096);
  const int length = qyGetErrorDetail(detail.data(), static_cast<int>(detail.size()));
  std::string text = length > 0 ? std::string(detail.data()) : MeaningOfResult(result);
  // A printer state is the answer itself; the port's reason may be older.
  if (result >= PRN_STATUS_OFFLINE && result <= PRN_STATUS_CANCELLED) text = MeaningOfResult(result);
  return text + " (result " + std::to_string(result) + ")";
}

// A null detail clears the record; without this, a new failure could be told with an earlier
// step's reason.
void ForgetFailureReason() { qySetErrorDetail(nullptr); }

} // namespace quillory::setup
