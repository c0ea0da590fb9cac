#pragma once
// Page output gathered in a buffer the driver owns and written to the port
// in large pieces rather than line by line.
#include "interfaces/outlib.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillory {

class SendBuffer {
public:
  // `storage` must hold everything appended between two flushes. A write is
  // tried `attempts` times while the port refuses it (RetryingWrite).
  SendBuffer(OutLibHandle port, uint8_t* storage, int attempts = 1)
      : port_(port), data_(storage), attempts_(attempts) {}

  size_t size() const { return size_; }
  void Append(uint8_t byte) { data_[size_++] = byte; }
  void Append(const uint8_t* bytes, size_t length) {
    if (length > 0) std::memcpy(data_ + size_, bytes, length);
    size_ += length;
  }
  void Append(std::string_view bytes) { Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
  // Writes what is gathered and empties the buffer, whatever the write gave;
  // the write's result.
  int Flush();

private:
  OutLibHandle port_;
  uint8_t* data_;
  int attempts_;
  size_t size_ = 0;
};

} // namespace quillory
