#include "drivers/common/plain_bytes.h"

#include "drivers/common/driver_contract.h"

namespace quillory {

int WritePlainBytes(OutLibHandle port, const unsigned char* bytes, int length) {
  if (length < 0 || (!bytes && length > 0)) return PRN_ERR_FAILED;
  return OutLibWrite(port, bytes, length);
}

int WriteFormFeed(OutLibHandle port) {
  const unsigned char formFeed = 0x0C;
  return OutLibWrite(port, &formFeed, 1);
}

} // namespace quillory
