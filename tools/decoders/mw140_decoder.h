#pragma once
// Reads a Brother MW140 stream back into sheets, as they look when they come
// out of the printer.
//
// Understood: ESC @ (initialise), "M" n (compression mode: only 2, PackBits),
// "G" nL nH and n bytes (one raster line in PackBits that expands to 102
// bytes, i.e. 816 dots, sent mirrored: the line's first dot is the sheet's
// rightmost), "Z" (one blank raster line) and FF 0C (print the sheet and feed
// it out).
//
// Each sheet is 816 dots wide and 1160 lines tall, lines not sent stay white,
// and its lines are turned back so the picture reads left to right as on the
// paper. Decoding is strict so that encoder faults show: a line before the
// compression mode, a line that does not expand to exactly 102 bytes, more
// lines than a sheet holds, an initialise in the middle of a sheet and any
// other byte are errors.
#include "tools/decoders/page_image.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::decode {

inline constexpr int kMw140SheetDots = 816;
inline constexpr int kMw140SheetLines = 1160;
inline constexpr int kMw140LineBytes = 102;

// What a chunk of the stream made the printer do, in order.
enum class Mw140Event { kInitialised, kSheetFed };

// The stream read as it arrives, a chunk at a time (the printer simulator
// reads it so); a command cut by the end of a chunk waits for the next. After
// the first error the rest of the stream is passed over.
class Mw140StreamReader {
public:
  // With a sink, each sheet goes there as it is fed out instead of being kept.
  explicit Mw140StreamReader(PageSink sink = {}) { result_.pageSink = std::move(sink); }
  std::vector<Mw140Event> Feed(std::string_view bytes);
  // Ends the stream: a sheet whose form feed never came is kept (and
  // reported), and the pages and commands are handed over.
  DecodeResult Finish();

  // The sheets fed out since the last call, handed over (a reader that runs
  // for many sheets need not keep them all).
  std::vector<PageImage> TakeSheets();
  const DecodeResult& soFar() const { return result_; }
  bool failed() const { return !result_.ok(); }

private:
  // One command from the front of `s` (at stream offset `offset`): the bytes
  // it took, or 0 when it is not complete yet or is wrong.
  std::size_t Step(std::string_view s, std::size_t offset, std::vector<Mw140Event>* events);
  // One raster line: PackBits data, or a blank line.
  void Line(std::string_view data, bool blank, std::size_t offset);
  void StartSheet();
  void Record(std::size_t offset, std::string text);
  void Fail(std::size_t offset, std::string message) { result_.Fail(offset, std::move(message)); }

  std::string pending_;
  std::size_t consumed_ = 0; // stream offset of pending_'s first byte
  DecodeResult result_;
  PageImage sheet_;
  bool sheetOpen_ = false;
  int line_ = 0;
  int mode_ = 0;
};

DecodeResult DecodeMw140(std::string_view stream, PageSink sink = {});

}  // namespace quillory::decode
