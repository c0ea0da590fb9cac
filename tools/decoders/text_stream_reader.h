#pragma once
// What the decoders of printers that take text as plain bytes share: NUL
// bytes are skipped, CR returns to the start of the line, LF feeds a line,
// FF ends the page, a printable byte is a character of the device code page
// printed in the language's current cell, and an unknown control byte is
// damage. ESC and the language's own control bytes go to the language.
// Reading stops at the first damage, or at the stream's page limits; the
// pages printed up to there are handed out.
#include "tools/decoders/cell_text.h"
#include "tools/decoders/page_image.h"
#include "tools/decoders/paper_feed.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory::decode {

class TextStreamReader {
protected:
  // `result` belongs to the language's reader; finished pages go to `sink`
  // when one is given. Pages are `width` dots wide at `dpi`, lines
  // `lineWidth` dots long and `lineHeight` dots high.
  TextStreamReader(std::string_view stream, DecodeResult* result, PageSink sink, int width, int dpi, int lineWidth,
                   int lineHeight);
  virtual ~TextStreamReader() = default;

  // Reads the whole stream and hands out the last page.
  void ReadAll();

  // The command after an ESC at `at` (pos_ is past the ESC).
  virtual void Escape(std::size_t at) = 0;
  // A control byte the common reading does not know; false: damage.
  virtual bool Control(uint8_t /*byte*/, std::size_t /*at*/) { return false; }
  // The cell and style a character prints in now.
  virtual int CellWidth() const = 0;
  virtual CellStyle Style() const = 0;

  // True when `count` more bytes follow; otherwise records that the stream
  // ends inside `what` and stops the reading.
  bool Need(std::size_t count, std::size_t at, const char* what);
  // Records a command that prints nothing.
  void Command(std::size_t at, std::string text);

  std::string_view s_;
  std::size_t pos_ = 0;
  DecodeResult* result_;
  CellText cells_;
  PaperFeed feed_;
  TextCursor cursor_;
  int lineHeight_;

private:
  PageSink sink_;
};

}  // namespace quillory::decode
