/*
 * Collects fragments in memory and moves them to the file in larger pieces. Append flushes a full
 * buffer through Open and Write, and Finish flushes the rest and closes the file. Without a
 * successful Allocate, fragments are ignored.
 */
#include "formwork/markup_store.h"

#include <cstring>
#include <new>

namespace quillory::formwork {

bool MarkupStore::Allocate() {
  buffer_.reset(new (std::nothrow) char[kCapacity]);
  if (!buffer_) return false;
  std::memset(buffer_.get(), 0, kCapacity);
  fill_ = 0;
  return true;
}

bool MarkupStore::Open(const std::string& path) {
  // While a file is open the path is ignored, so later pieces follow the first instead of
  // truncating it.
  if (!file_) file_.reset(std::fopen(path.c_str(), "wb"));
  return file_ != nullptr;
}

void MarkupStore::Write(std::string_view bytes) {
  if (!file_ || bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
  std::fflush(file_.get()); // the piece is in the file once written, not in a stdio buffer
}

void MarkupStore::Append(std::string_view fragment, const std::string& path) {
  if (!buffer_) return;
  // The fill stays below kCapacity: with 63990 bytes held, a fragment of 9 fits and one of 10
  // flushes first.
  if (fill_ + fragment.size() >= kCapacity) {
    if (Open(path)) Write({buffer_.get(), fill_});
    std::memset(buffer_.get(), 0, fill_);
    fill_ = 0;
    if (fragment.size() >= kCapacity) { // never fits the store
      if (file_) Write(fragment);
      return;
    }
  }
  std::memcpy(buffer_.get() + fill_, fragment.data(), fragment.size());
  fill_ += fragment.size();
}

void MarkupStore::Finish(const std::string& path) {
  if (buffer_ && Open(path)) Write({buffer_.get(), fill_});
  if (buffer_) std::memset(buffer_.get(), 0, fill_);
  fill_ = 0;
  Close();
}

} // namespace quillory::formwork
