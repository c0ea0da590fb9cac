#pragma once
// Helpers for driving the port library from tests.
#include "interfaces/outlib.h"

#include <string>
#include <string_view>

namespace quillory::test {

// An initialised port that is closed and released when the test ends.
class ScopedPort {
public:
  ScopedPort(int portType, const char* openString) { initResult_ = OutLibInit(&handle_, portType, openString); }
  ~ScopedPort() {
    if (handle_ != 0) {
      OutLibClose(handle_);
      OutLibTerm(handle_);
    }
  }
  ScopedPort(const ScopedPort&) = delete;
  ScopedPort& operator=(const ScopedPort&) = delete;

  OutLibHandle handle() const { return handle_; }
  int initResult() const { return initResult_; }
  int Open() { return OutLibOpen(handle_); }
  int Write(std::string_view bytes) {
    return OutLibWrite(handle_, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  // Receives up to `wanted` bytes; *result gets OutLibRcvData's result.
  std::string Receive(int wanted, int timeoutMs, int* result) {
    std::string buffer(static_cast<size_t>(wanted), '\0');
    int length = wanted;
    *result = OutLibRcvData(handle_, reinterpret_cast<unsigned char*>(buffer.data()), &length, timeoutMs);
    buffer.resize(static_cast<size_t>(length < 0 ? 0 : length));
    return buffer;
  }
  // Closes and releases now (the destructor then does nothing).
  int CloseAndTerm(int* termResult = nullptr) {
    int closed = OutLibClose(handle_);
    int term = OutLibTerm(handle_);
    if (termResult) *termResult = term;
    handle_ = 0;
    return closed;
  }

private:
  OutLibHandle handle_ = 0;
  int initResult_ = -1;
};

// Bytes 0..255 repeated to `size`: catches any translation of control bytes.
inline std::string AllByteValues(size_t size = 256) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i & 0xFF);
  return bytes;
}

} // namespace quillory::test
