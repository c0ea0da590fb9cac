#pragma once
// Reading CUPS raster pages as rows of ink dots.
//
// A page arrives as a header (cupsRasterReadHeader2) and its lines. We take
// one colour of one bit or eight bits per dot: black (a set bit, or a value
// of 128 and above, is ink) or luminance (white is the set bit or the high
// value; a value below 128 is ink). Each line becomes one bit per dot, 1 =
// ink, the most significant bit the leftmost dot: the layout of the drivers'
// page canvas.
#include <cups/raster.h>

#include <csignal>
#include <cstdint>
#include <string>

namespace quillory::cups {

// Largest page we take: 100000 dots across (over eight inches at 12000 dpi)
// and a million lines down (over a hundred metres of receipt at 203 dpi).
inline constexpr unsigned kMaxPageDots = 100000;
inline constexpr unsigned kMaxPageLines = 1000000;

struct RasterPageShape {
  int width = 0;  // dots
  int height = 0; // lines
  int xdpi = 0;
  int ydpi = 0;
  int bitsPerDot = 1;    // 1 or 8
  bool highIsInk = true; // black colour space; false for luminance
  unsigned bytesPerLine = 0;
};

// Why a page with this header cannot be printed, or "" when it can.
std::string CheckPageHeader(const cups_page_header2_t& header);
RasterPageShape ShapeOf(const cups_page_header2_t& header);

// The first `width` dots of a raster line as ink bits into `ink`
// ((width + 7) / 8 bytes; the unused low bits of the last byte are 0).
// `width` is at most the page's width.
void LineToInk(const RasterPageShape& shape, const uint8_t* line, int width, uint8_t* ink);

// Where the pages go.
class RasterPageSink {
 public:
  virtual ~RasterPageSink() = default;
  // A page starts. Sets how much of it to keep (at most its own width and
  // height: the rest is read and dropped); false refuses the page and ends
  // the reading.
  virtual bool BeginPage(int pageNumber, const RasterPageShape& shape, int* keepWidth, int* keepHeight) = 0;
  // Kept row y as ink bits; false ends the reading.
  virtual bool Row(int y, const uint8_t* ink) = 0;
  // Every line of the page arrived (complete), or reading stopped after line
  // `linesRead` because the job was cancelled (then also when the data ended
  // early). A page cut short by the end of the data is otherwise never
  // ended. False ends the reading.
  virtual bool EndPage(int linesRead, bool complete) = 0;
};

enum class RasterOutcome {
  kFinished,   // the data ended after a whole page (or held no page at all)
  kBadHeader,  // a page header we cannot print
  kTruncated,  // the data ended inside a page
  kCancelled,  // *cancelled became non-zero
  kSinkStopped // the sink refused to go on
};

struct RasterResult {
  RasterOutcome outcome = RasterOutcome::kFinished;
  int pages = 0;       // pages ended completely
  std::string message; // for kBadHeader and kTruncated: what was wrong
};

// Reads every page of the raster into the sink. `cancelled` (may be null) is
// looked at before each page and after each line.
RasterResult ReadRasterPages(cups_raster_t* raster, RasterPageSink& sink, const volatile std::sig_atomic_t* cancelled);

} // namespace quillory::cups
