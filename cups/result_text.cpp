/*
 * Turns a print-manager result code into words for a person, always with the number attached so
 * that the exact code can still be found from the message.
 */
#include "cups/result_text.h"

#include "drivers/common/driver_contract.h"

namespace quillory::cups {

std::string ResultText(int result) {
  const char* text = nullptr;
  switch (result) {
  case PRN_OK: text = "success"; break;
  case PRN_ERR_NO_JOB: text = "there is no job"; break;
  case PRN_ERR_NOT_OPEN: text = "the job is not open"; break;
  case PRN_ERR_ALREADY_OPEN: text = "a job is already open"; break;
  case PRN_ERR_FAILED: text = "memory, a drawing surface or a paper the driver knows was missing"; break;
  case PRN_ERR_PORT: text = "the printer port failed"; break;
  case PRN_ERR_NOT_SUPPORTED: text = "the driver does not do that"; break;
  case PRN_ERR_BAD_OPTION: text = "an option the driver does not take"; break;
  case PRN_ERR_LOAD_DRIVER: text = "the driver library could not be loaded"; break;
  case PRN_ERR_DEVICE: text = "the printer did not take the data"; break;
  case PRN_ERR_NO_REPLY: text = "the printer did not answer"; break;
  case PRN_ERR_PORT_OTHER: text = "the port cannot do that"; break;
  case PRN_STATUS_OFFLINE: text = "the printer is offline"; break;
  case PRN_STATUS_PAPER_OUT: text = "the printer is out of paper"; break;
  case PRN_STATUS_PAPER_JAM: text = "the printer has a paper jam"; break;
  case PRN_STATUS_COVER_OPEN: text = "the printer cover is open"; break;
  case PRN_STATUS_TIMEOUT: text = "the printer timed out"; break;
  case PRN_STATUS_CANCELLED: text = "the job was cancelled"; break;
  // An unknown code leaves text null, which makes the return below fall back to the number alone.
  default: break;
  }
  const std::string code = "result " + std::to_string(result);
  // The number follows the words because a text can cover several causes, as the one for
  // PRN_ERR_FAILED does.
  return text ? std::string(text) + " (" + code + ")" : code;
}

} // namespace quillory::cups
