#include "conduit/port_error.h"

#include "platform/error_detail.h"

#include <cstring>

namespace quillory::conduit {

int PortFailure(int code, const std::string& text, int kind) {
  qySetErrorDetail(text.c_str());
  qySetErrorKind(kind);
  return code;
}

std::string SystemReason(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace quillory::conduit
