/*
 * Collects raster rows into a one-bit band bitmap and hands it to the print manager when it is
 * full or the page ends. The calls run BeginPage, Row for each line, EndPage, and finally Close;
 * BeginPage opens the job if none is open and sizes the band, Row fills it, and DrawBand empties
 * it. Open records the driver's page size and resolution, which pages are then checked and clipped
 * against. Failures go through Fail, which reports the message and returns false.
 */
#include "cups/manager_sink.h"

#include "platform/graphics/owned_handles.h"
#include "pressmark/pressmark.h"
#include "printer_setup/result_text.h"

#include <algorithm>
#include <cstring>

namespace quillory::cups {

namespace {

// Lines drawn with one PrnDrawBitmap: small enough that the bitmap's trip
// through the print manager stays a few megabytes on the widest paper.
constexpr int kBandLines = 256;

QyBitmap AsBitmap(void* band) { return static_cast<QyBitmap>(band); }

} // namespace

ManagerPageSink::ManagerPageSink(std::string driver, std::string portText, Reporter report)
    : driver_(std::move(driver)), portText_(std::move(portText)), report_(std::move(report)) {}

ManagerPageSink::~ManagerPageSink() {
  Close();
  qyDeleteBitmap(AsBitmap(band_));
}

bool ManagerPageSink::Fail(const std::string& message) {
  report_("ERROR: " + message);
  return false;
}

bool ManagerPageSink::Open() {
  PrnJob job = nullptr;
  setup::ForgetFailureReason();
  const int result = PrnOpenByConfig(&job);
  if (result != PRN_OK) {
    // A failed open may still have handed back a job; job_ is not set yet, so Close would not
    // reach it.
    if (job) PrnClose(job);
    return Fail(driver_ + " could not open the printer at " + portText_ + ": " + setup::DescribeFailure(result));
  }
  job_ = job;
  PrnPrintCap cap{};
  PrnGetPrintCap(job_, &cap);
  PrnGetPageExtent(job_, &pageWidth_, &pageHeight_);
  resolution_ = static_cast<int>(cap.xResolution);
  report_("DEBUG: " + driver_ + ": page of " + std::to_string(pageWidth_) + " x " + std::to_string(pageHeight_) +
          " dots at " + std::to_string(resolution_) + " dpi, printing to " + portText_);
  return true;
}

bool ManagerPageSink::BeginPage(int pageNumber, const RasterPageShape& shape, int* keepWidth, int* keepHeight) {
  if (!job_ && !Open()) return false;
  // Rows are copied dot for dot without scaling, so both axes must match: a 300 dpi page is
  // refused by a 203 dpi driver.
  if (shape.xdpi != resolution_ || shape.ydpi != resolution_)
    return Fail("page " + std::to_string(pageNumber) + " comes at " + std::to_string(shape.xdpi) + " x " +
                std::to_string(shape.ydpi) + " dpi, but " + driver_ + " prints at " + std::to_string(resolution_) +
                " dpi: the queue's PPD does not belong to this driver (write it again with `quillory cups-ppd " +
                driver_ + "`)");
  pageNumber_ = pageNumber;
  *keepWidth = std::min(shape.width, pageWidth_);
  *keepHeight = std::min(shape.height, pageHeight_);
  if ((shape.width > pageWidth_ || shape.height > pageHeight_) && !clippedNoted_) {
    report_("INFO: page " + std::to_string(pageNumber) + " (" + std::to_string(shape.width) + " x " +
            std::to_string(shape.height) + " dots) is larger than the paper (" + std::to_string(pageWidth_) + " x " +
            std::to_string(pageHeight_) + "): what lies outside is not printed");
    clippedNoted_ = true;
  }
  // Pages of equal width reuse the band. A width of zero leaves band_ null, and Row then accepts
  // lines without storing them.
  if (*keepWidth != bandWidth_ || !band_) {
    qyDeleteBitmap(AsBitmap(band_));
    band_ = *keepWidth > 0 ? qyCreateBitmap(*keepWidth, kBandLines, 1, 1) : nullptr;
    bandWidth_ = *keepWidth;
    if (*keepWidth > 0 && !band_) return Fail("no memory for a band of page " + std::to_string(pageNumber));
  }
  bandStart_ = 0;
  bandRows_ = 0;
  bandInk_ = false;
  report_("INFO: Printing page " + std::to_string(pageNumber));
  return true;
}

bool ManagerPageSink::Row(int y, const uint8_t* ink) {
  if (!band_) return true;
  // A full band is flushed only when another row arrives: of 600 rows, 0 to 255 and 256 to 511 are
  // flushed here and the last 88 by EndPage.
  if (bandRows_ == kBandLines && !DrawBand()) return false;
  // Only the first row's y is kept; the others are placed one below the other, so y must rise by
  // one from call to call.
  if (bandRows_ == 0) bandStart_ = y;
  uint8_t* row = qyBitmapRow(AsBitmap(band_), bandRows_);
  // One bit per dot, rounded up to whole bytes: 576 dots take 72 bytes, 577 take 73.
  const size_t bytes = (static_cast<size_t>(bandWidth_) + 7) / 8;
  std::memcpy(row, ink, bytes);
  if (!bandInk_) bandInk_ = std::any_of(ink, ink + bytes, [](uint8_t b) { return b != 0; });
  ++bandRows_;
  return true;
}

// Draws the band's rows at their place on the page. A band without ink is
// skipped: the page is white where nothing was drawn.
bool ManagerPageSink::DrawBand() {
  const int rows = bandRows_;
  const bool ink = bandInk_;
  bandRows_ = 0;
  bandInk_ = false;
  if (rows == 0 || !ink) return true;
  QyBitmap bitmap = AsBitmap(band_);
  OwnedBitmap part;
  // A short band is copied into a bitmap of just its rows, so unfilled lines are not drawn. One
  // memcpy is enough because both bitmaps have the same width and depth, hence the same row
  // length.
  if (rows < kBandLines) {
    part.reset(qyCreateBitmap(bandWidth_, rows, 1, 1));
    if (!part) return Fail("no memory for a band of page " + std::to_string(pageNumber_));
    QyBitmapInfo from{}, to{};
    qyGetBitmapInfo(bitmap, &from);
    qyGetBitmapInfo(part.get(), &to);
    std::memcpy(to.bits, from.bits, static_cast<size_t>(to.rowBytes) * static_cast<size_t>(rows));
    bitmap = part.get();
  }
  const int result = PrnDrawBitmap(job_, bitmap, 0, bandStart_);
  QyBitmapInfo info{};
  qyGetBitmapInfo(AsBitmap(band_), &info);
  std::memset(info.bits, 0, static_cast<size_t>(info.rowBytes) * static_cast<size_t>(info.height));
  if (result != PRN_OK)
    return Fail(driver_ + " could not draw page " + std::to_string(pageNumber_) + ": " + setup::DescribeFailure(result));
  return true;
}

bool ManagerPageSink::EndPage(int linesRead, bool complete) {
  // The partly filled band must reach the page before PrnNewPage ends it. A cancelled page is
  // still printed and counted.
  if (!DrawBand()) return false;
  if (!complete)
    report_("INFO: the job was cancelled: page " + std::to_string(pageNumber_) + " ends after line " +
            std::to_string(linesRead));
  const int result = PrnNewPage(job_);
  if (result != PRN_OK)
    return Fail(driver_ + " could not print page " + std::to_string(pageNumber_) + " at " + portText_ + ": " +
                setup::DescribeFailure(result));
  ++pagesPrinted_;
  report_("PAGE: " + std::to_string(pageNumber_) + " 1");
  return true;
}

bool ManagerPageSink::Close() {
  if (!job_) return true;
  const int result = PrnClose(job_);
  // Cleared before the result is checked, so the destructor does not close the same job again
  // after a failure.
  job_ = nullptr;
  if (result != PRN_OK)
    return Fail(driver_ + " could not finish the job at " + portText_ + ": " + setup::DescribeFailure(result));
  return true;
}

} // namespace quillory::cups
