#pragma once
// The paper under a text printer's head, for the decoders of printers that
// print as they receive (text, dot rows, barcodes): the page being printed
// grows downward as it is fed, a form feed ends it, and a text cursor lays
// out fixed-pitch characters on the current line.
#include "tools/decoders/cell_text.h"
#include "tools/decoders/page_image.h"

#include <cstddef>
#include <span>

namespace quillory::decode {

class PaperFeed {
public:
  // Pages are `width` dots wide and recorded at `dpi`.
  PaperFeed(DecodeResult* result, int width, int dpi);

  PageImage& page() { return page_; }
  int width() const { return page_.width; }
  int y() const { return y_; }

  // Makes the current page reach at least `rows` rows; false (with the
  // failure recorded at `offset`) when the page would grow too large.
  bool Reach(int rows, std::size_t offset);
  // Feeds the paper by `rows` (at least 0).
  void Feed(int rows, std::size_t offset);

  // ORs an image into the page with its top-left dot at (x, y).
  void Paste(const PageImage& image, int x, int y);
  // ORs one dot row (most significant bit leftmost) at the current line and
  // feeds one row.
  void Row(std::span<const uint8_t> bytes, std::size_t offset);
  // An outlined box with a label inside, at (x, current line); feeds past it.
  void LabelledBox(int x, int width, int height, std::u16string_view label, CellText& cells, std::size_t offset);

  // Ends the page (a form feed at `offset`): the page is handed out even
  // when blank, and the next one starts. False once the stream's limits
  // stopped the decoding (see DecodeResult::AddPage).
  bool EndPage(std::size_t offset);
  // Hands out the last page, ending at `offset`, when anything was printed
  // or fed on it.
  void Finish(std::size_t offset);

private:
  DecodeResult* result_;
  int width_;
  int dpi_;
  PageImage page_;
  int y_ = 0;
  bool tooLong_ = false;
};

// Fixed-pitch text on the current line of a PaperFeed.
class TextCursor {
public:
  TextCursor(PaperFeed& feed, CellText& cells, int lineWidth) : feed_(feed), cells_(cells), lineWidth_(lineWidth) {}

  int x() const { return x_; }
  void SetX(int x) { x_ = x; }
  bool lineOpen() const { return lineHeight_ > 0 || x_ > 0; }

  // Prints one character in a width x height cell at the cursor; a cell that
  // would cross the end of the line goes to the start of the next one.
  void Put(char32_t character, int width, int height, CellStyle style, std::size_t offset);
  void CarriageReturn() { x_ = 0; }
  // Moves to the next line: the paper is fed by the tallest cell printed on
  // this line, or by minHeight when that is more.
  void LineFeed(int minHeight, std::size_t offset);
  // Ends a line that holds anything (CR and LF), before something that
  // prints below the text.
  void CloseLine(int minHeight, std::size_t offset);

private:
  PaperFeed& feed_;
  CellText& cells_;
  int lineWidth_;
  int x_ = 0;
  int lineHeight_ = 0; // tallest cell on the current line
};

}  // namespace quillory::decode
