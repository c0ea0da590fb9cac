/*
 * Writes twenty zero bytes and then two single ones, pausing after each write; the first write
 * alone decides the result.
 */
#include "drivers/common/oneil_wake_up.h"

#include "drivers/common/retrying_write.h"
#include "platform/system.h"

#include <array>

namespace quillory {

int WakeOneilPrinter(OutLibHandle port) {
  const std::array<uint8_t, 20> wake{};
  const int result = WriteOnce(port, wake);
  const std::array<uint8_t, 1> nul{};
  qySleep(500);
  WriteOnce(port, nul);
  qySleep(200);
  WriteOnce(port, nul);
  qySleep(200);
  return result;
}

} // namespace quillory
