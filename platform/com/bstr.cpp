#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// Allocation: 4 spare bytes (so the text is 8-byte aligned), the byte
// length, the text, and a NUL character (two zero bytes, three for an odd
// byte length so the terminator is a whole character).
constexpr size_t kHeader = 8;
constexpr uint32_t kMaxBytes = 0x7FFF0000u;

BSTR Allocate(const void* data, uint32_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::calloc(1, kHeader + bytes + 3));
  if (!block) return nullptr;
  std::memcpy(block + 4, &bytes, sizeof bytes);
  if (data && bytes) std::memcpy(block + kHeader, data, bytes);
  return reinterpret_cast<BSTR>(block + kHeader);
}

} // namespace

BSTR qySysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  uint32_t length = 0;
  while (text[length]) {
    if (++length > kMaxBytes / 2) return nullptr;
  }
  return qySysAllocStringLen(text, length);
}

BSTR qySysAllocStringLen(const OLECHAR* text, uint32_t length) {
  if (length > kMaxBytes / 2) return nullptr;
  return Allocate(text, length * 2);
}

BSTR qySysAllocStringByteLen(const char* bytes, uint32_t length) { return Allocate(bytes, length); }

void qySysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - kHeader);
}

uint32_t qySysStringByteLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - 4, sizeof bytes);
  return bytes;
}

uint32_t qySysStringLen(BSTR text) { return qySysStringByteLen(text) / 2; }
