/*
 * Hands out bytes from a file or from memory through one interface: Peek looks ahead without
 * consuming, and Advance consumes. For a file both rely on Fill, which brings the wanted bytes
 * into the buffer; without a handle the reader works on memory_ and leaves the buffer alone. A
 * failed read looks like the end of the input to Peek, so failed() is needed to tell the two
 * apart.
 */
#include "vellum/markup/byte_reader.h"

#include <cstring>

namespace quillory::vellum {

namespace {
constexpr size_t kChunk = 64 * 1024;
// How far into the text a declaration of its encoding is looked for, as
// browsers look.
constexpr size_t kEncodingScan = 1024;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

ByteReader::ByteReader(std::unique_ptr<FILE, int (*)(FILE*)> file) : file_(std::move(file)), buffer_(kChunk) {}

ByteReader::ByteReader(std::string_view bytes) : file_(nullptr, &std::fclose), memory_(bytes) {}

// The count starts at begin_ and must not exceed the buffer's size: once the buffer is full, fread
// has no room to add to it and the loop would not end.
bool ByteReader::Fill(size_t wanted) {
  if (!file_) return begin_ + wanted <= memory_.size();
  if (end_ - begin_ >= wanted) return true;
  if (begin_ > 0) { // keep the unread bytes at the front
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ < wanted && !std::feof(file_.get()) && !failed_) {
    size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_.get());
    end_ += n;
    if (n == 0 && std::ferror(file_.get())) failed_ = true;
  }
  return end_ - begin_ >= wanted;
}

int ByteReader::Peek(size_t offset) {
  if (!Fill(offset + 1)) return -1;
  const char c = file_ ? buffer_[begin_ + offset] : memory_[begin_ + offset];
  // The cast keeps byte 0xFF at 255, apart from the -1 that marks the end.
  return static_cast<unsigned char>(c);
}

void ByteReader::Advance(size_t count) {
  if (!file_) {
    begin_ = std::min(memory_.size(), begin_ + count);
    return;
  }
  while (count > 0) {
    if (!Fill(1)) return;
    size_t step = std::min(count, end_ - begin_);
    begin_ += step;
    count -= step;
  }
}

namespace {

// A <meta charset="utf-8"> or <meta http-equiv="Content-Type"
// content="text/html; charset=utf-8"> in the lower-cased head of the text.
bool DeclaresUtf8(const std::string& head) {
  // The first meta tag that names a charset decides, whatever later ones say.
  for (size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
    const size_t end = head.find('>', at);
    const std::string tag = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t charset = tag.find("charset");
    if (charset == std::string::npos) continue;
    size_t i = charset + 7;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '=' || tag[i] == '"' || tag[i] == '\'')) ++i;
    const std::string_view name = std::string_view(tag).substr(i);
    return name.starts_with("utf-8") || name.starts_with("utf8");
  }
  return false;
}

} // namespace

bool ByteReader::Utf8() {
  if (utf8_ >= 0) return utf8_ != 0;
  if (Peek(0) == 0xEF && Peek(1) == 0xBB && Peek(2) == 0xBF) {
    Advance(3);
    utf8_ = 1;
    return true;
  }
  std::string head;
  // The scan only peeks, so the parser still gets these bytes.
  for (size_t i = 0; i < kEncodingScan; ++i) {
    const int c = Peek(i);
    if (c < 0) break;
    head.push_back(Lower(static_cast<char>(c)));
  }
  utf8_ = DeclaresUtf8(head) ? 1 : 0;
  return utf8_ != 0;
}

bool ByteReader::LookingAt(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = Peek(i);
    if (c < 0 || Lower(static_cast<char>(c)) != Lower(text[i])) return false;
  }
  return true;
}

} // namespace quillory::vellum
