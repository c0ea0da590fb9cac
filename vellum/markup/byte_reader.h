#pragma once
// Reads markup bytes from a file or from memory a piece at a time, with a
// few bytes of look-ahead, so a file of any size is parsed in a fixed
// amount of memory.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::vellum {

class ByteReader {
public:
  // Reads the file from its start; the reader owns the handle.
  explicit ByteReader(std::unique_ptr<FILE, int (*)(FILE*)> file);
  // Reads the bytes (kept by the caller while the reader lives).
  explicit ByteReader(std::string_view bytes);
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // The byte `offset` places ahead of the current one (0..1023), or -1 past
  // the end of the input.
  int Peek(size_t offset = 0);
  void Advance(size_t count = 1);
  bool AtEnd() { return Peek() < 0; }
  // True when the bytes ahead are `text`, letters compared without case.
  bool LookingAt(std::string_view text);
  // True when reading the file failed (not at its end).
  bool failed() const { return failed_; }

  // Whether the text is UTF-8 rather than the device's code page: it
  // begins with a UTF-8 byte-order mark (which is then skipped), or a
  // <meta> tag near its start declares charset utf-8. Decided at the first
  // call, which must come before anything is read.
  bool Utf8();

private:
  bool Fill(size_t wanted);

  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  std::string_view memory_;
  std::vector<char> buffer_;
  size_t begin_ = 0; // next byte to hand out
  size_t end_ = 0;   // end of the bytes read
  bool failed_ = false;
  int utf8_ = -1; // -1 until decided
};

} // namespace quillory::vellum
