/*
 * Keeps one growing page and the row y_ on it where printing goes on. Printing first asks Reach
 * for the rows it needs, then sets the dots and moves y_ down; a refused request leaves the page
 * and y_ as they were. TextCursor adds the column and the tallest cell of the open line, so
 * characters leave the paper where it is until the line is fed.
 */
#include "tools/decoders/paper_feed.h"

#include <algorithm>

namespace quillory::decode {

PaperFeed::PaperFeed(DecodeResult* result, int width, int dpi) : result_(result), width_(width), dpi_(dpi) {
  PageImage::Make(width, 0, &page_, dpi);
}

// New rows are filled with zeros. Once a page has hit the size limit, tooLong_ refuses further
// growth without another failure until EndPage clears it.
bool PaperFeed::Reach(int rows, std::size_t offset) {
  if (rows <= page_.height) return true;
  if (tooLong_ || result_->LimitReached()) return false;
  const std::size_t bytes = static_cast<std::size_t>(page_.rowBytes) * static_cast<std::size_t>(rows);
  if (rows < 0 || bytes > kMaxPageBytes) {
    result_->Fail(offset, "page longer than a preview can hold");
    tooLong_ = true;
    return false;
  }
  page_.bits.resize(bytes, 0);
  page_.height = rows;
  return true;
}

void PaperFeed::Feed(int rows, std::size_t offset) {
  if (rows <= 0) return;
  const long next = static_cast<long>(y_) + rows;
  if (next > 0x7FFFFFFF || !Reach(static_cast<int>(next), offset)) return;
  y_ = static_cast<int>(next);
}

void PaperFeed::Paste(const PageImage& image, int x, int y) {
  for (int row = 0; row < image.height; ++row)
    for (int col = 0; col < image.width; ++col)
      if (image.Dot(col, row)) page_.SetDot(x + col, y + row);
}

void PaperFeed::Row(std::span<const uint8_t> bytes, std::size_t offset) {
  if (!Reach(y_ + 1, offset)) return;
  uint8_t* row = page_.Row(y_);
  const std::size_t count = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(page_.rowBytes));
  for (std::size_t i = 0; i < count; ++i) row[i] |= bytes[i];
  ++y_;
}

void PaperFeed::LabelledBox(int x, int width, int height, std::u16string_view label, CellText& cells,
                            std::size_t offset) {
  if (!Reach(y_ + height, offset)) return;
  for (int i = 0; i < width; ++i) {
    page_.SetDot(x + i, y_);
    page_.SetDot(x + i, y_ + height - 1);
  }
  for (int j = 0; j < height; ++j) {
    page_.SetDot(x, y_ + j);
    page_.SetDot(x + width - 1, y_ + j);
  }
  // The label's cells are at most 24 dots high: a 160 x 48 box with six characters gets cells of
  // 14 x 24, starting 38 dots in and 12 down.
  const int cellHeight = std::max(1, std::min(24, height - 8));
  const int cellWidth = std::max(1, cellHeight * 3 / 5);
  const int labelWidth = cellWidth * static_cast<int>(label.size());
  cells.DrawText(&page_, x + std::max(2, (width - labelWidth) / 2), y_ + (height - cellHeight) / 2, cellWidth,
                 cellHeight, label);
  Feed(height, offset);
}

bool PaperFeed::EndPage(std::size_t offset) {
  const bool handedOut = result_->AddPage(std::move(page_), offset);
  PageImage::Make(width_, 0, &page_, dpi_);
  y_ = 0;
  tooLong_ = false;
  return handedOut;
}

void PaperFeed::Finish(std::size_t offset) {
  if (page_.height > 0) EndPage(offset);
}

void TextCursor::Put(char32_t character, int width, int height, CellStyle style, std::size_t offset) {
  // A cell at the start of a line is printed there even if it is wider than the line. With 568
  // dots and 16-dot cells, the 36th would end at 576 and wraps.
  if (x_ > 0 && x_ + width > lineWidth_) {
    CarriageReturn();
    LineFeed(height, offset);
  }
  if (!feed_.Reach(feed_.y() + height, offset)) return;
  cells_.Draw(&feed_.page(), x_, feed_.y(), width, height, character, style);
  x_ += width;
  lineHeight_ = std::max(lineHeight_, height);
}

void TextCursor::LineFeed(int minHeight, std::size_t offset) {
  feed_.Feed(std::max(lineHeight_, minHeight), offset);
  lineHeight_ = 0;
}

void TextCursor::CloseLine(int minHeight, std::size_t offset) {
  if (!lineOpen()) return;
  CarriageReturn();
  LineFeed(minHeight, offset);
}

}  // namespace quillory::decode
