// The file-type plug-in: libmagic names what some bytes are.
#include "tools/quillory/media_types.h"

#include <magic.h>

#include <cstring>
#include <memory>
#include <type_traits>

namespace {

struct MagicCloser {
  void operator()(magic_t cookie) const { magic_close(cookie); }
};

// One libmagic handle for the process: loading its database is the slow part.
magic_t Magic() {
  static std::unique_ptr<std::remove_pointer_t<magic_t>, MagicCloser> cookie = [] {
    std::unique_ptr<std::remove_pointer_t<magic_t>, MagicCloser> opened(magic_open(MAGIC_MIME_TYPE | MAGIC_ERROR));
    if (opened && magic_load(opened.get(), nullptr) != 0) opened.reset();
    return opened;
  }();
  return cookie.get();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int QyMediaType(const void* bytes, size_t size, char* type,
                                                                  int capacity) {
  if (!type || capacity <= 0) return 0;
  type[0] = 0;
  magic_t magic = Magic();
  const char* found = magic && bytes ? magic_buffer(magic, bytes, size) : nullptr;
  if (!found) return 0;
  std::strncpy(type, found, static_cast<size_t>(capacity) - 1);
  type[capacity - 1] = 0;
  return 1;
}
