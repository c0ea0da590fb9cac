#include "platform/error_detail.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// One per thread: a job runs on its caller's thread, so the reason belongs
// to whoever made the calls.
thread_local std::string t_detail;
thread_local int t_kind = QY_FAILURE_OTHER;
} // namespace

void qySetErrorKind(int kind) { t_kind = kind; }
int qyGetErrorKind(void) { return t_kind; }

void qySetErrorDetail(const char* text) {
  t_kind = QY_FAILURE_OTHER;
  try {
    t_detail = text ? text : "";
  } catch (...) {
    t_detail.clear(); // out of memory: no reason rather than a wrong one
  }
}

int qyGetErrorDetail(char* buffer, int capacity) {
  if (buffer && capacity > 0) {
    const size_t n = std::min(t_detail.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, t_detail.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(std::min<size_t>(t_detail.size(), 0x7FFFFFFF));
}
