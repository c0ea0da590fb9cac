/*
 * Sends unframed bytes to a port and translates the results.
 */
#include "drivers/common/plain_bytes.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/port_result.h"

namespace quillory {

int WritePlainBytes(OutLibHandle port, const unsigned char* bytes, int length) {
  // A null pointer with length 0 passes this check and still reaches OutLibWrite.
  if (length < 0 || (!bytes && length > 0)) return PRN_ERR_FAILED;
  return MapPortResult(OutLibWrite(port, bytes, length));
}

int WriteFormFeed(OutLibHandle port) {
  const unsigned char formFeed = 0x0C;
  return MapPortResult(OutLibWrite(port, &formFeed, 1));
}

} // namespace quillory
