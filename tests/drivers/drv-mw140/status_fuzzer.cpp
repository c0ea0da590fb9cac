// libFuzzer target: whatever a printer sends, in whatever pieces, the MW140
// status reader ends with one of its results and never reads past a piece.
// The input is a list of pieces, each a length byte and that many bytes; a
// length of 0 is a receive that times out.
#include "drivers/common/driver_contract.h"
#include "drivers/drv-mw140/mw140_status.h"
#include "interfaces/outlib.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  const quillory::mw140::StatusReceiver receive = [&](uint8_t* buffer, int* length, int) {
    if (at >= size) {
      *length = 0;
      return static_cast<int>(OUTLIB_ERR_TIMEOUT);
    }
    const size_t piece = data[at++];
    if (piece == 0) {
      *length = 0;
      return static_cast<int>(OUTLIB_ERR_TIMEOUT);
    }
    size_t n = piece;
    if (n > size - at) n = size - at;
    if (n > static_cast<size_t>(*length)) n = static_cast<size_t>(*length);
    std::memcpy(buffer, data + at, n);
    at += n;
    *length = static_cast<int>(n);
    return 0;
  };
  const int result = quillory::mw140::ReadStatus(receive);
  if (result != PRN_OK && result != PRN_STATUS_PAPER_OUT && result != PRN_STATUS_PAPER_JAM &&
      result != PRN_STATUS_TIMEOUT)
    std::abort();
  return 0;
}
