#include "vellum/markup/byte_reader.h"

#include <cstring>

namespace quillory::vellum {

namespace {
constexpr size_t kChunk = 64 * 1024;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

ByteReader::ByteReader(std::unique_ptr<FILE, int (*)(FILE*)> file) : file_(std::move(file)), buffer_(kChunk) {}

ByteReader::ByteReader(std::string_view bytes) : file_(nullptr, &std::fclose), memory_(bytes) {}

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

bool ByteReader::LookingAt(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = Peek(i);
    if (c < 0 || Lower(static_cast<char>(c)) != Lower(text[i])) return false;
  }
  return true;
}

} // namespace quillory::vellum
