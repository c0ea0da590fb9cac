/*
 * Cuts a file into paragraphs one byte at a time, holding a single line in memory; a read error
 * ends the source and sets failed_.
 */
#include "vellum/print/text_document.h"

#include "platform/text.h"

namespace quillory::vellum {

bool TextLines::Next(Block* block) {
  if (!file_ || failed_) return false;
  std::string line;
  int c = std::getc(file_.get());
  // End of file counts only before a line's first byte, so "a\n" gives one paragraph, with no
  // empty one after it.
  if (c == EOF) {
    failed_ = std::ferror(file_.get()) != 0;
    return false;
  }
  for (; c != EOF; c = std::getc(file_.get())) {
    if (c == '\n') break;
    if (c == '\r') {
      const int next = std::getc(file_.get());
      if (next != '\n' && next != EOF) std::ungetc(next, file_.get());
      break;
    }
    line.push_back(static_cast<char>(c));
    if (line.size() >= kLongestLine) break;
  }
  if (c == EOF && std::ferror(file_.get())) failed_ = true;
  Paragraph paragraph;
  if (!line.empty()) paragraph.runs.push_back(Run{Run::Kind::kText, FromUtf8(line), {}});
  block->value = std::move(paragraph);
  return true;
}

} // namespace quillory::vellum
