/*
 * Writes the gathered bytes as one block through RetryingWrite, then rewinds, dropping unsent
 * bytes.
 */
#include "drivers/common/send_buffer.h"

#include "drivers/common/retrying_write.h"

#include <span>

namespace quillory {

int SendBuffer::Flush() {
  const int result = RetryingWrite(port_, std::span<const uint8_t>(data_, size_), attempts_);
  size_ = 0;
  return result;
}

} // namespace quillory
