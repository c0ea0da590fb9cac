// The raster page canvas: geometry, drawing, the line walk and rotation.
#include "drivers/common/raster_canvas.h"

#include "drivers/common/canvas_rotation.h"
#include "drivers/common/driver_contract.h"
#include "platform/error_detail.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace quillory {

namespace {

constexpr const WCHAR* kTitle = u"Quillory";
constexpr int kItalicAllowance = 6;

// (int) of a double, truncated toward zero; out-of-range values (and NaN)
// give -1 so that no bitmap is made from them.
int TruncateToInt(double value) {
  if (!(value > -1.0 && value < static_cast<double>(INT_MAX))) return -1;
  return static_cast<int>(value);
}

int ClampToInt(int64_t value) {
  return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

int RasterCanvas::Begin(int dpi, int orientation) {
  DestroyCanvas();
  dc = qyCreateCompatibleDC(nullptr);
  if (!dc) return PRN_ERR_FAILED;
  landscape = orientation == 1 ? 1 : 0;
  resolution = dpi;
  initialFont = qyGetSelectedFont(dc);
  return PRN_OK;
}

int RasterCanvas::CreateFromInches(double width, double height, int dpi, int orientation) {
  if (int result = Begin(dpi, orientation); result != PRN_OK) return result;
  const double across = landscape ? height : width;
  const double down = landscape ? width : height;
  int stride = TruncateToInt(static_cast<double>(dpi) * across * 0.125);
  if (stride % 4 != 0) stride -= stride % 4;
  rowStride = stride;
  bitmapWidth = stride > INT_MAX / 8 ? -1 : stride * 8;
  int lines = TruncateToInt(static_cast<double>(dpi) * down);
  if (lines % 8 != 0) lines -= lines % 8;
  bitmapHeight = lines;
  return Finish();
}

int RasterCanvas::CreateFromDots(int width, int height, int dpi, int orientation) {
  if (int result = Begin(dpi, orientation); result != PRN_OK) return result;
  const int across = landscape ? height : width;
  const int down = landscape ? width : height;
  bitmapWidth = across;
  int stride = across / 8;
  if (stride % 4 != 0) stride = stride - stride % 4 + 4;
  rowStride = stride;
  bitmapHeight = down - down % 8;
  return Finish();
}

int RasterCanvas::Finish() {
  bitmap = bitmapWidth > 0 && bitmapHeight > 0 ? qyCreateBitmap(bitmapWidth, bitmapHeight, 1, 1) : nullptr;
  QyBitmapInfo info{};
  if (!bitmap || qyGetBitmapInfo(bitmap, &info) != 0) {
    qyMessageBox(u"Need at least 3MB free memory to run.", kTitle, QY_MB_OK);
    DestroyCanvas();
    return PRN_ERR_FAILED;
  }
  // Bitmap rows are padded to whole 32-bit words. For a few widths given in
  // dots (just above a multiple of 32) the stride rule above comes out one
  // word short of that; the bitmap's own row length is the one its memory is
  // laid out with, so lines are walked and rotated with it.
  if (info.rowBytes != rowStride) rowStride = info.rowBytes;
  bits = info.bits;
  totalBytes = rowStride * bitmapHeight;
  if (landscape) {
    lineBytes = bitmapHeight / 8;
    lineDots = bitmapHeight;
    lineCount = bitmapWidth;
  } else {
    lineBytes = rowStride;
    lineDots = bitmapWidth;
    lineCount = bitmapHeight;
  }
  // A new bitmap is white already.
  qySelectBitmap(dc, bitmap);
  fillColorFlag = (!qyIsWindowsCE() || qyWindowsCEMajorVersion() == 3) ? 1 : 0;
  return PRN_OK;
}

void RasterCanvas::DestroyCanvas() {
  HideProgress();
  if (dc) {
    if (currentFont) qySelectFont(dc, initialFont);
    qySelectBitmap(dc, nullptr);
  }
  if (currentFont) qyDeleteFont(currentFont);
  if (bitmap) qyDeleteBitmap(bitmap);
  if (dc) qyDeleteDC(dc);
  dc = nullptr;
  bitmap = nullptr;
  currentFont = nullptr;
  initialFont = nullptr;
  bits = nullptr;
  landscape = 0;
  resolution = 0;
  lineCounter = 0;
  rowStride = bitmapWidth = bitmapHeight = 0;
  lineBytes = lineDots = lineCount = totalBytes = 0;
  progressRight = 0;
  fillColorFlag = 0;
  italic = 0;
}

void RasterCanvas::ClearPage() {
  if (!bits || totalBytes <= 0) return;
  // Only the rows something was drawn on are written; a blank row is read a
  // word at a time and left as it is.
  const size_t stride = static_cast<size_t>(rowStride);
  const size_t rows = static_cast<size_t>(totalBytes) / stride;
  auto drawnOn = [stride](const uint8_t* line) {
    size_t i = 0;
    for (; i + 8 <= stride; i += 8) {
      uint64_t word;
      std::memcpy(&word, line + i, sizeof word);
      if (word) return true;
    }
    for (; i < stride; ++i)
      if (line[i]) return true;
    return false;
  };
  for (size_t row = 0; row < rows; ++row) {
    uint8_t* line = bits + row * stride;
    if (drawnOn(line)) std::memset(line, 0, stride);
  }
  std::memset(bits + rows * stride, 0, static_cast<size_t>(totalBytes) - rows * stride);
}

int RasterCanvas::DrawChars(int x, int y, const WCHAR* text) {
  if (!dc || !text) return PRN_OK;
  int32_t width = 0, height = 0;
  if (qyGetTextExtent(dc, text, -1, &width, &height) != 0) return PRN_OK;
  const int64_t right = static_cast<int64_t>(x) + width + (italic ? kItalicAllowance : 0);
  QyRect rect{x, y, ClampToInt(right), ClampToInt(static_cast<int64_t>(y) + height)};
  qyDrawText(dc, text, -1, &rect);
  return PRN_OK;
}

int RasterCanvas::DrawLine(int x1, int y1, int x2, int y2) {
  qyDrawLine(dc, x1, y1, x2, y2);
  return PRN_OK;
}

int RasterCanvas::DrawRectangle(int left, int top, int right, int bottom) {
  qyDrawRectangle(dc, left, top, right, bottom);
  return PRN_OK;
}

int RasterCanvas::FillRectangle(int left, int top, int right, int bottom) {
  qyFillRectangle(dc, left, top, right, bottom, fillColorFlag ? QY_BLACK : QY_WHITE);
  return PRN_OK;
}

int RasterCanvas::DrawBitmap(int x, int y, int width, int height, QyBitmap source) {
  QyBitmapInfo info{};
  if (!dc || !bits || qyGetBitmapInfo(source, &info) != 0) return PRN_ERR_DEVICE;
  if (info.bitsPerPixel == 1 && info.bits) {
    // One-bit pictures are copied row by row at whole-byte columns, replacing
    // what the page held there. The rows may overlap when a caller hands
    // the page its own bitmap, hence memmove.
    const int64_t firstColumn = x / 8;
    for (int row = 0; row < info.height; ++row) {
      const int64_t pageRow = static_cast<int64_t>(y) + row;
      if (pageRow < 0 || pageRow >= bitmapHeight) continue;
      const uint8_t* from = qyBitmapRow(source, row);
      uint8_t* to = bits + pageRow * rowStride;
      const int64_t begin = firstColumn < 0 ? -firstColumn : 0;
      const int64_t end = std::min<int64_t>(info.rowBytes, rowStride - firstColumn);
      if (begin < end) std::memmove(to + firstColumn + begin, from + begin, static_cast<size_t>(end - begin));
    }
    return PRN_OK;
  }
  QyDC temporary = qyCreateCompatibleDC(dc);
  if (!temporary) return PRN_ERR_DEVICE;
  qySelectBitmap(temporary, source);
  const int result = qyBitBlt(dc, x, y, width, height, temporary, 0, 0, QY_SRCPAINT);
  qySelectBitmap(temporary, nullptr);
  qyDeleteDC(temporary);
  return result == 0 ? PRN_OK : PRN_ERR_DEVICE;
}

int RasterCanvas::SetFont(int size, const WCHAR* faceName) {
  if (!dc) return PRN_OK;
  if (currentFont) {
    qySelectFont(dc, initialFont);
    qyDeleteFont(currentFont);
    currentFont = nullptr;
  }
  QyLogFont description{};
  description.height = qyFontHeightForTenths(size);
  description.weight = QY_FW_NORMAL;
  for (int i = 0; faceName && faceName[i] && i < QY_FACE_NAME_LENGTH - 1; ++i) description.faceName[i] = faceName[i];
  currentFont = qyCreateFont(&description);
  italic = 0;
  if (currentFont) {
    qySelectFont(dc, currentFont);
    QyLogFont created{};
    if (qyGetFontDescription(currentFont, &created) == 0) italic = created.italic ? 1 : 0;
  }
  return PRN_OK;
}

int RasterCanvas::SetFontOptions(int italicOn, int bold, int underline) {
  if (!dc || !currentFont) return PRN_OK;
  QyLogFont description{};
  qyGetFontDescription(currentFont, &description);
  description.italic = static_cast<uint8_t>(italicOn);
  description.underline = static_cast<uint8_t>(underline);
  description.weight = static_cast<uint8_t>(bold) ? QY_FW_BOLD : QY_FW_NORMAL;
  qySelectFont(dc, initialFont);
  qyDeleteFont(currentFont);
  currentFont = qyCreateFont(&description);
  if (currentFont) qySelectFont(dc, currentFont);
  italic = static_cast<uint8_t>(italicOn);
  return PRN_OK;
}

int RasterCanvas::CharHeight(const WCHAR* text) {
  int32_t width = 0, height = 0;
  if (!text || qyGetTextExtent(dc, text, -1, &width, &height) != 0) return 0;
  return height;
}

int RasterCanvas::CharsWidth(const WCHAR* text) { return CharsWidth(text, -1); }

int RasterCanvas::CharsWidth(const WCHAR* text, int count) {
  int32_t width = 0, height = 0;
  if (!text || qyGetTextExtent(dc, text, count < 0 && count != -1 ? 0 : count, &width, &height) != 0) return 0;
  return ClampToInt(static_cast<int64_t>(width) + (italic ? kItalicAllowance : 0));
}

int RasterCanvas::FirstLine(uint8_t** line) {
  lineCounter = 0;
  if (!bits) {
    qyMessageBox(u"No bytes!!!!", kTitle, QY_MB_OK);
    return 1;
  }
  if (landscape && RotateForOutput() != PRN_OK) return 1;
  if (line) *line = bits;
  return 0;
}

int RasterCanvas::NextLine(uint8_t** line) {
  if (!line || !*line) {
    qyMessageBox(u"Error getting next line", kTitle, QY_MB_OK);
    return 2;
  }
  ++lineCounter;
  int result = 1;
  if (lineCounter < lineCount) {
    *line = bits + static_cast<size_t>(lineCounter) * static_cast<size_t>(lineBytes);
    result = 0;
  }
  UpdateProgress();
  return result;
}

int RasterCanvas::RotateForOutput() {
  if (!bits || rowStride <= 0 || bitmapHeight <= 0) return PRN_OK;
  // Every byte of the work buffer is written, so it needs no clearing.
  auto buffer = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(totalBytes)]);
  if (!buffer) return PRN_ERR_FAILED;
  RotateQuarterTurn(bits, static_cast<size_t>(rowStride), static_cast<size_t>(bitmapHeight), buffer.get());
  std::memcpy(bits, buffer.get(), static_cast<size_t>(totalBytes));
  return PRN_OK;
}

void RasterCanvas::ShowProgress() {
  progressRight = 0;
  progressShown = qyProgressBegin();
}

void RasterCanvas::UpdateProgress() {
  if (!progressShown || lineCount <= 0) return;
  progressRight = static_cast<int>((static_cast<double>(lineCounter) / lineCount) * progressRect.right);
  qyProgressUpdate(static_cast<double>(progressRight - progressRect.left) / (progressRect.right - progressRect.left));
}

void RasterCanvas::HideProgress() {
  if (!progressShown) return;
  qyProgressEnd();
  progressShown = 0;
}

void ShowTimeoutMessage() {
  // Only a printer that took nothing for the port's time-out gets the
  // time-out box: a closed connection or a line that hung up is not one, and
  // its own reason is what the host shows, as the first and only word.
  if (qyGetErrorKind() != QY_FAILURE_TIMED_OUT) return;
  qyMessageBox(u"Quillory timed out waiting for a response from the printer. The printer might be busy, out of "
               u"paper, or otherwise unable to process your print job at this time. Please check your printer and "
               u"connection and retry your print job.",
               kTitle, QY_MB_OK);
}

} // namespace quillory
