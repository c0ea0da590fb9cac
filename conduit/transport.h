#pragma once
// What every port type provides behind the OutLib* calls. A transport is
// created by OutLibInit with its parsed parameters and touches nothing until
// Open. All methods return OUTLIB_* codes and never throw.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillory::conduit {

class Transport {
public:
  virtual ~Transport() = default;
  virtual int Open() = 0;
  virtual bool IsOpen() const = 0;
  // Returns only when every byte was taken or the write failed.
  virtual int Write(std::span<const uint8_t> bytes) = 0;
  // How many bytes the last Write handed to the device: all of them when it
  // succeeded, the part that went out before the failure otherwise.
  virtual size_t LastWriteTaken() const = 0;
  // Waits at most timeoutMs for the first byte; *received is the count read.
  virtual int Receive(std::span<uint8_t> buffer, size_t* received, int timeoutMs) = 0;
  virtual int Close() = 0;
};

} // namespace quillory::conduit
