/*
 * Converts UTF-8 to a code page with iconv, whose handle lives in a small owner that closes it on
 * scope exit. ToCodePage feeds iconv until the input is used up, putting a question mark for what
 * it rejects.
 */
#include "server/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace quillory::server {

namespace {

class Converter {
public:
  explicit Converter(const std::string& codePage) : handle_(::iconv_open((codePage + "//TRANSLIT").c_str(), "UTF-8")) {}
  ~Converter() {
    if (valid()) ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as -1 cast to a handle, not as null.
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

private:
  iconv_t handle_;
};

} // namespace

bool IsKnownCodePage(const std::string& codePage) { return Converter(codePage).valid(); }

std::string ToCodePage(std::string_view utf8, const std::string& codePage) {
  Converter converter(codePage);
  if (!converter.valid()) return {};
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* at = buffer;
    size_t outLeft = sizeof buffer;
    const size_t done = ::iconv(converter.get(), &in, &inLeft, &at, &outLeft);
    out.append(buffer, static_cast<size_t>(at - buffer));
    if (done != static_cast<size_t>(-1)) break;
    // The buffer was full; iconv has already advanced the input, so the next round goes on from
    // there.
    if (errno == E2BIG) continue;
    // A byte that is not UTF-8, or a character with no likeness at all.
    out += '?';
    ++in;
    --inLeft;
    // Continuation bytes go with their lead byte: a rejected E2 82 AC gives one question mark, not
    // three.
    while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
      ++in;
      --inLeft;
    }
  }
  return out;
}

} // namespace quillory::server
