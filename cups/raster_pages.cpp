/*
 * Turns a CUPS raster stream into rows of packed ink bits and hands them to a RasterPageSink.
 * ReadRasterPages drives the work page by page: header, check, shape, BeginPage, the lines,
 * EndPage. The header check has to come first, because the shape's int fields and both line
 * buffers are sized from numbers the stream supplies. The sink can stop the reading at every call,
 * and the cancel flag is polled between lines, so a cancelled page still gets its EndPage.
 */
#include "cups/raster_pages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillory::cups {

namespace {

// A null flag means the job cannot be cancelled. The volatile read fetches the value anew on each
// call, as a signal handler may change it.
bool Cancelled(const volatile std::sig_atomic_t* flag) { return flag && *flag != 0; }

// The colour space as the number the data holds: read as the enumeration,
// a value it does not list would be undefined.
unsigned ColorSpace(const cups_page_header2_t& h) {
  unsigned space = 0;
  static_assert(sizeof space == sizeof h.cupsColorSpace);
  std::memcpy(&space, &h.cupsColorSpace, sizeof space);
  return space;
}

} // namespace

std::string CheckPageHeader(const cups_page_header2_t& h) {
  if (h.cupsBitsPerColor != 1 && h.cupsBitsPerColor != 8)
    return "pages of " + std::to_string(h.cupsBitsPerColor) + " bits per colour cannot be printed (1 or 8 can)";
  if (h.cupsBitsPerPixel != h.cupsBitsPerColor)
    return "pages of more than one colour cannot be printed (" + std::to_string(h.cupsBitsPerPixel) +
           " bits per dot, " + std::to_string(h.cupsBitsPerColor) + " per colour)";
  const unsigned space = ColorSpace(h);
  if (space != CUPS_CSPACE_K && space != CUPS_CSPACE_W && space != CUPS_CSPACE_SW)
    return "colour space " + std::to_string(space) + " cannot be printed (black or grey can)";
  if (h.cupsWidth == 0 || h.cupsHeight == 0) return "the page has no dots";
  // These limits also keep the arithmetic below in range: 100000 dots of 8 bits are 800000 bits,
  // far from overflowing unsigned.
  if (h.cupsWidth > kMaxPageDots || h.cupsHeight > kMaxPageLines)
    return "the page of " + std::to_string(h.cupsWidth) + " x " + std::to_string(h.cupsHeight) +
           " dots is larger than any paper";
  // Rounds up to whole bytes: 203 dots of 1 bit give (203 + 7) / 8 = 26 bytes, and of 8 bits (1624
  // + 7) / 8 = 203.
  const unsigned needed = (h.cupsWidth * h.cupsBitsPerPixel + 7) / 8;
  // An exact match is required, so LineToInk can read up to the page's width without running past
  // the line buffer.
  if (h.cupsBytesPerLine != needed)
    return "a line of " + std::to_string(h.cupsWidth) + " dots takes " + std::to_string(needed) + " bytes, not " +
           std::to_string(h.cupsBytesPerLine);
  if (h.HWResolution[0] == 0 || h.HWResolution[1] == 0 || h.HWResolution[0] > 100000 || h.HWResolution[1] > 100000)
    return "the page has no usable resolution (" + std::to_string(h.HWResolution[0]) + " x " +
           std::to_string(h.HWResolution[1]) + " dpi)";
  return {};
}

RasterPageShape ShapeOf(const cups_page_header2_t& h) {
  RasterPageShape shape;
  shape.width = static_cast<int>(h.cupsWidth);
  shape.height = static_cast<int>(h.cupsHeight);
  shape.xdpi = static_cast<int>(h.HWResolution[0]);
  shape.ydpi = static_cast<int>(h.HWResolution[1]);
  shape.bitsPerDot = static_cast<int>(h.cupsBitsPerColor);
  // Relies on CheckPageHeader having passed: the other two spaces it accepts are both luminance.
  shape.highIsInk = ColorSpace(h) == CUPS_CSPACE_K;
  shape.bytesPerLine = h.cupsBytesPerLine;
  return shape;
}

void LineToInk(const RasterPageShape& shape, const uint8_t* line, int width, uint8_t* ink) {
  const size_t inkBytes = (static_cast<size_t>(width) + 7) / 8;
  if (shape.bitsPerDot == 1) {
    std::memcpy(ink, line, inkBytes);
    // Luminance has white as the set bit, so every byte is flipped. That flips the padding bits
    // too; the mask at the end clears them.
    if (!shape.highIsInk)
      for (size_t i = 0; i < inkBytes; ++i) ink[i] = static_cast<uint8_t>(~ink[i]);
  } else {
    std::memset(ink, 0, inkBytes);
    for (int x = 0; x < width; ++x) {
      const bool isInk = shape.highIsInk ? line[x] >= 128 : line[x] < 128;
      // Dot 10 lands in byte 1 as 0x80 >> 2 = 0x20, the third bit from the left.
      if (isInk) ink[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  // For 203 dots the remainder is 3, so the mask is 0xE0 and the last byte keeps its three
  // leftmost dots. A multiple of 8 must skip this: the shift by 8 would wipe a full byte, and
  // width 0 has no last byte.
  if (width % 8 != 0) ink[inkBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
}

RasterResult ReadRasterPages(cups_raster_t* raster, RasterPageSink& sink, const volatile std::sig_atomic_t* cancelled) {
  RasterResult result;
  std::vector<uint8_t> line;
  std::vector<uint8_t> ink;
  for (int pageNumber = 1;; ++pageNumber) {
    if (Cancelled(cancelled)) {
      result.outcome = RasterOutcome::kCancelled;
      return result;
    }
    cups_page_header2_t header;
    std::memset(&header, 0, sizeof header);
    // The outcome is still kFinished here, so input without a single readable page shows only as a
    // page count of 0.
    if (!cupsRasterReadHeader2(raster, &header)) return result; // the end of the pages
    if (std::string why = CheckPageHeader(header); !why.empty()) {
      result.outcome = RasterOutcome::kBadHeader;
      result.message = "page " + std::to_string(pageNumber) + ": " + why;
      return result;
    }
    const RasterPageShape shape = ShapeOf(header);
    // Preset to the full page, so a sink that leaves them alone keeps everything.
    int keepWidth = shape.width;
    int keepHeight = shape.height;
    if (!sink.BeginPage(pageNumber, shape, &keepWidth, &keepHeight)) {
      result.outcome = RasterOutcome::kSinkStopped;
      return result;
    }
    // Whatever the sink answered is held between 0 and the page's own size, since LineToInk must
    // not be asked for more dots than the line has.
    keepWidth = std::min(std::max(keepWidth, 0), shape.width);
    keepHeight = std::min(std::max(keepHeight, 0), shape.height);
    line.assign(shape.bytesPerLine, 0);
    ink.assign((static_cast<size_t>(keepWidth) + 7) / 8 + 1, 0);
    for (int y = 0; y < shape.height; ++y) {
      // Lines outside the kept area are read as well, because the next page's header comes only
      // after all of this page's lines.
      if (cupsRasterReadPixels(raster, line.data(), shape.bytesPerLine) != shape.bytesPerLine) {
        // A cancelled job's data stops wherever the program before us was
        // stopped: the page ends with what arrived.
        if (Cancelled(cancelled)) {
          result.outcome = sink.EndPage(y, false) ? RasterOutcome::kCancelled : RasterOutcome::kSinkStopped;
          return result;
        }
        result.outcome = RasterOutcome::kTruncated;
        result.message = "the data ends inside page " + std::to_string(pageNumber) + ", after line " +
                         std::to_string(y) + " of " + std::to_string(shape.height);
        return result;
      }
      if (y < keepHeight && keepWidth > 0) {
        LineToInk(shape, line.data(), keepWidth, ink.data());
        if (!sink.Row(y, ink.data())) {
          result.outcome = RasterOutcome::kSinkStopped;
          return result;
        }
      }
      if (Cancelled(cancelled)) {
        // Line y has been dealt with by now, hence y + 1. Even after the last line the page is
        // reported as not complete and is left out of result.pages.
        result.outcome = sink.EndPage(y + 1, false) ? RasterOutcome::kCancelled : RasterOutcome::kSinkStopped;
        return result;
      }
    }
    if (!sink.EndPage(shape.height, true)) {
      result.outcome = RasterOutcome::kSinkStopped;
      return result;
    }
    ++result.pages;
  }
}

} // namespace quillory::cups
