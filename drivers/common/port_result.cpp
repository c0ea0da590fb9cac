/*
 * Translates port-library results into driver contract codes.
 */
#include "drivers/common/port_result.h"

#include "drivers/common/driver_contract.h"

namespace quillory {

// Apply this once per result: port code 1 becomes 5, and a second pass would make it 7.
int MapPortResult(int portResult) {
  switch (portResult) {
  case 0: return PRN_OK;
  case 1: return PRN_ERR_FAILED;
  case 2: return PRN_ERR_NO_JOB;
  case 3: return PRN_ERR_PORT;
  case 4: return PRN_ERR_BAD_OPTION;
  case 5: case 6: case 7: case 8: return PRN_ERR_PORT;
  case 9: return PRN_ERR_NO_REPLY;
  case 10: return PRN_ERR_PORT_OTHER;
  default: return PRN_ERR_DEVICE;
  }
}

} // namespace quillory
