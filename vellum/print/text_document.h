#pragma once
// A plain text file as a document body: one paragraph per line, read from
// the file as it is laid out, so a file of any length prints in a fixed
// amount of memory.
#include "vellum/document/document.h"

#include <cstdio>
#include <memory>
#include <string>

namespace quillory::vellum {

class TextLines : public BlockSource {
public:
  // The file is read from its start; the source owns the handle.
  explicit TextLines(std::unique_ptr<FILE, int (*)(FILE*)> file) : file_(std::move(file)) {}

  // A line ends at LF, CR or CR LF; its text is read as UTF-8. A line longer
  // than kLongestLine bytes goes on in the next paragraph.
  bool Next(Block* block) override;
  bool failed() const { return failed_; }

  static constexpr size_t kLongestLine = 64 * 1024;

private:
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  bool failed_ = false;
};

} // namespace quillory::vellum
