#pragma once
// What the decoder fuzzers check on any decode: each page handed out is a
// well-formed bitmap no larger than a page may be, pages come out in order,
// the result counts what was handed out, and the stream stays within the
// limits on pages, page bitmaps and commands. A failed check aborts, which
// the fuzzer reports as a crash.
#include "tools/decoders/page_image.h"

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace quillory::decode::test {

inline void CheckPage(const PageImage& page) {
  if (page.width < 0 || page.height < 0 || page.rowBytes != (page.width + 7) / 8 ||
      page.bits.size() != static_cast<std::size_t>(page.rowBytes) * static_cast<std::size_t>(page.height) ||
      page.bits.size() > kMaxPageBytes)
    std::abort();
}

// Follows one decode: hand Sink() to the decoder, then Check() its result.
class DecodeChecker {
public:
  PageSink Sink() {
    sunk_ = true;
    return [this](std::size_t index, PageImage&& page) {
      if (index != pages_) std::abort();
      CheckPage(page);
      ++pages_;
      bytes_ += page.bits.size();
    };
  }

  void Check(const DecodeResult& result, std::string_view stream) const {
    std::size_t held = 0;
    for (const PageImage& page : result.pages) {
      CheckPage(page);
      held += page.bits.size();
    }
    const std::size_t pages = pages_ + result.pages.size();
    const std::size_t bytes = bytes_ + held;
    if ((sunk_ && !result.pages.empty()) || pages != result.pageCount || bytes != result.totalPageBytes ||
        held != result.heldPageBytes)
      std::abort();
    if (pages > kMaxPages || held > kMaxHeldPageBytes || bytes > PageBytesAllowedBy(stream.size()) ||
        result.commands.size() > kMaxCommands || (result.LimitReached() && result.ok()))
      std::abort();
  }

private:
  bool sunk_ = false;
  std::size_t pages_ = 0;
  std::size_t bytes_ = 0;
};

} // namespace quillory::decode::test
