/*
 * Turns a printer byte stream, given in chunks of any size, into sheets of dots and a record of
 * the commands met. Feed queues the bytes and lets Step take whole commands off the front; Step
 * passes raster lines to Line, which writes them into the open sheet, and a form feed moves that
 * sheet into the result. After an error Feed takes in nothing more. Finish has to be the last
 * call, because it moves the result out of the reader.
 */
#include "tools/decoders/mw140_decoder.h"

#include "tools/decoders/packbits.h"

#include <array>

namespace quillory::decode {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kFormFeed = 0x0C;

// Mirrors the eight dots of one byte: 0xC1 (11000001) becomes 0x83 (10000011).
uint8_t ReversedBits(uint8_t value) {
  uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (value & (1 << bit)) reversed = static_cast<uint8_t>(reversed | (0x80 >> bit));
  return reversed;
}

}  // namespace

std::vector<Mw140Event> Mw140StreamReader::Feed(std::string_view bytes) {
  std::vector<Mw140Event> events;
  if (failed()) return events;
  pending_.append(bytes);
  std::size_t at = 0;
  while (at < pending_.size() && !failed()) {
    const std::size_t taken = Step(std::string_view(pending_).substr(at), consumed_ + at, &events);
    // Zero means a command still short of bytes or a failure; in the first case its bytes stay in
    // pending_ and are read again from their start once more have arrived.
    if (taken == 0) break;
    at += taken;
  }
  consumed_ += at;
  pending_.erase(0, at);
  if (failed()) pending_.clear();
  return events;
}

std::size_t Mw140StreamReader::Step(std::string_view s, std::size_t offset, std::vector<Mw140Event>* events) {
  switch (s[0]) {
    case kEsc: {
      if (s.size() < 2) return 0;
      if (s[1] != '@') {
        Fail(offset, "unknown command ESC " + HexByte(static_cast<uint8_t>(s[1])));
        return 0;
      }
      if (sheetOpen_) {
        Fail(offset, "ESC @ in the middle of a sheet (after " + std::to_string(line_) + " lines)");
        return 0;
      }
      // The mode is forgotten here, so M 02 has to come again before the next raster line.
      mode_ = 0;
      Record(offset, "ESC @");
      events->push_back(Mw140Event::kInitialised);
      return 2;
    }
    case 'M': {
      if (s.size() < 2) return 0;
      const uint8_t mode = static_cast<uint8_t>(s[1]);
      if (mode != 2) {
        Fail(offset, "compression mode " + std::to_string(mode) + " is not supported (M 02 is PackBits)");
        return 0;
      }
      mode_ = mode;
      Record(offset, "M 02");
      return 2;
    }
    case 'G': {
      if (s.size() < 3) return 0;
      // The low byte comes first: 05 01 gives 5 + 256 = 261 data bytes, a command of 264 bytes.
      const std::size_t length = static_cast<uint8_t>(s[1]) | (static_cast<std::size_t>(static_cast<uint8_t>(s[2])) << 8);
      if (s.size() - 3 < length) return 0;
      Line(s.substr(3, length), false, offset);
      return 3 + length;
    }
    case 'Z':
      Line({}, true, offset);
      return 1;
    case kFormFeed:
      // Opens a sheet if none is open, so a form feed without any lines still yields a blank
      // sheet.
      StartSheet();
      Record(offset, "FF");
      result_.AddPage(std::move(sheet_), offset);
      sheet_ = PageImage{};
      sheetOpen_ = false;
      line_ = 0;
      events->push_back(Mw140Event::kSheetFed);
      return 1;
    default:
      Fail(offset, "unexpected byte " + HexByte(static_cast<uint8_t>(s[0])));
      return 0;
  }
}

void Mw140StreamReader::Line(std::string_view data, bool blank, std::size_t offset) {
  if (mode_ != 2) return Fail(offset, "raster line before the compression mode was set (M 02)");
  StartSheet();
  if (line_ >= kMw140SheetLines)
    return Fail(offset, "more than " + std::to_string(kMw140SheetLines) + " lines on one sheet");
  if (!blank) {
    // Expanded into a local buffer first, so a line that turns out wrong leaves the sheet's row
    // untouched.
    std::array<uint8_t, kMw140LineBytes> mirrored{};
    std::size_t produced = 0;
    std::string problem;
    if (!ExpandPackBits(data, mirrored.data(), mirrored.size(), &produced, &problem))
      return Fail(offset, "line " + std::to_string(line_) + ": " + problem);
    if (produced != mirrored.size())
      return Fail(offset, "line " + std::to_string(line_) + " expands to " + std::to_string(produced) +
                              " bytes instead of " + std::to_string(kMw140LineBytes));
    uint8_t* row = sheet_.Row(line_);
    // Both the byte order and the bits in each byte are turned round: the first dot sent, 0x80 of
    // byte 0, lands in 0x01 of byte 101, which is dot 815.
    for (int i = 0; i < kMw140LineBytes; ++i) row[i] = ReversedBits(mirrored[kMw140LineBytes - 1 - i]);
  }
  ++line_;
}

std::vector<PageImage> Mw140StreamReader::TakeSheets() {
  std::vector<PageImage> sheets = std::move(result_.pages);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly; pageCount is left
  // alone and page numbers in later commands run on.
  result_.pages.clear();
  return sheets;
}

void Mw140StreamReader::StartSheet() {
  if (sheetOpen_) return;
  PageImage::Make(kMw140SheetDots, kMw140SheetLines, &sheet_, 300);
  sheetOpen_ = true;
  line_ = 0;
}

void Mw140StreamReader::Record(std::size_t offset, std::string text) {
  result_.AddCommand(offset, static_cast<int>(result_.pageCount), std::move(text));
}

DecodeResult Mw140StreamReader::Finish() {
  if (!pending_.empty() && !failed()) Fail(consumed_, "stream ends inside a command");
  if (sheetOpen_) {
    // Reported only when nothing failed earlier; the unfinished sheet is kept in either case.
    if (result_.ok()) Fail(consumed_ + pending_.size(), "stream ends before the sheet was fed out (FF missing)");
    result_.AddPage(std::move(sheet_), consumed_ + pending_.size());
    sheetOpen_ = false;
  }
  pending_.clear();
  return std::move(result_);
}

DecodeResult DecodeMw140(std::string_view stream, PageSink sink) {
  Mw140StreamReader reader(std::move(sink));
  reader.Feed(stream);
  return reader.Finish();
}

}  // namespace quillory::decode
