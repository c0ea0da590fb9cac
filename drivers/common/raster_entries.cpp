// The driver entries shared by every raster driver.
#include "drivers/common/raster_entries.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/open_port.h"
#include "drivers/common/port_result.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace quillory {

namespace {

// x moved right by the left offset, kept within int.
int Shift(const RasterJob* job, int x) {
  // The sum is made in 64 bits because it can leave the int range: x = 2147483647 with an offset
  // of 10 gives 2147483657, which comes back as INT_MAX instead of overflowing.
  int64_t moved = static_cast<int64_t>(x) + job->leftOffset;
  return moved > INT_MAX ? INT_MAX : moved < INT_MIN ? INT_MIN : static_cast<int>(moved);
}

// A driver's FinishPage hook replaces the clearing done here, so such a hook has to clear the
// canvas itself or the next page starts with the old picture. The job must not be null;
// RasterNewPage checks that first.
int Finish(RasterJob* job) {
  if (job->hooks && job->hooks->FinishPage) return job->hooks->FinishPage(job);
  job->canvas.ClearPage();
  return PRN_OK;
}

} // namespace

int InitRasterJob(RasterJob* job, const RasterDriverHooks* hooks) {
  if (!job) return PRN_ERR_NO_JOB;
  job->hooks = hooks;
  job->orientation = PRN_PORTRAIT;
  return BuildRasterPage(job);
}

int OpenPlainRasterJob(void** handle, const RasterDriverHooks* hooks, PortZeroMode mode,
                       int (*afterPortSetUp)(RasterJob*)) {
  if (!handle) return PRN_ERR_NO_JOB;
  if (*handle) return PRN_ERR_ALREADY_OPEN;
  // Owns the record until release() below, so the early return after a failed canvas build frees
  // it and leaves *handle null.
  std::unique_ptr<RasterJob> job(new (std::nothrow) RasterJob);
  if (!job) return PRN_ERR_FAILED;
  if (int result = InitRasterJob(job.get(), hooks); result != PRN_OK) return result;
  int result = OpenPort(&job->port, mode);
  if (result == PRN_OK) {
    result = OutLibOpen(job->port);
    if (afterPortSetUp) afterPortSetUp(job.get());
  }
  *handle = job.release();
  return MapPortResult(result);
}

int BuildRasterPage(RasterJob* job) {
  if (!job) return PRN_ERR_NO_JOB;
  if (!job->hooks || !job->hooks->ComputePageGeometry) return PRN_ERR_FAILED;
  PageGeometry geometry;
  int result = job->hooks->ComputePageGeometry(job, &geometry);
  if (result != PRN_OK) return result;
  result = geometry.inDots
               ? job->canvas.CreateFromDots(geometry.widthDots, geometry.heightDots, geometry.resolution,
                                            job->orientation)
               : job->canvas.CreateFromInches(geometry.widthInches, geometry.heightInches, geometry.resolution,
                                              job->orientation);
  if (result != PRN_OK) return result;
  // Stored only once the canvas exists, so a failed geometry hook or canvas build does not change
  // the offset or the page sizes.
  job->leftOffset = geometry.leftOffset;
  // The width comes from the canvas because sizes given in inches become dots only there. With
  // 2400 dots and an offset of 60 the page is 2340 wide; a cap of 2300 lowers that to 2300, and a
  // fixed width of 2250 would override both.
  job->pageWidth = job->canvas.bitmapWidth - geometry.leftOffset;
  if (geometry.pageWidthCap > 0 && job->pageWidth > geometry.pageWidthCap) job->pageWidth = geometry.pageWidthCap;
  if (geometry.fixedPageWidth > 0) job->pageWidth = geometry.fixedPageWidth;
  // The cut lowers only the reported height; the bitmap keeps its full number of lines.
  job->pageHeight = job->canvas.bitmapHeight - geometry.pageHeightCut;
  return PRN_OK;
}

// A driver without a SendPage hook gets PRN_ERR_FAILED. When finishOnlyAfterSuccess is set and
// sending fails, nothing here clears the canvas.
int RasterNewPage(RasterJob* job, bool finishOnlyAfterSuccess, int nullJobResult) {
  if (!job) return nullJobResult;
  const int sent = job->hooks && job->hooks->SendPage ? job->hooks->SendPage(job) : PRN_ERR_FAILED;
  if (finishOnlyAfterSuccess) return sent == PRN_OK ? Finish(job) : sent;
  Finish(job);
  return sent;
}

int RasterDrawChars(RasterJob* job, const WCHAR* text, int x, int y) {
  if (job) job->canvas.DrawChars(Shift(job, x), y, text);
  return PRN_OK;
}

int RasterDrawLine(RasterJob* job, int x1, int y1, int x2, int y2) {
  if (!job) return PRN_ERR_NO_JOB;
  return job->canvas.DrawLine(Shift(job, x1), y1, Shift(job, x2), y2);
}

int RasterDrawRectangle(RasterJob* job, int left, int top, int right, int bottom) {
  if (!job) return PRN_ERR_NO_JOB;
  return job->canvas.DrawRectangle(Shift(job, left), top, Shift(job, right), bottom);
}

// Goes to the canvas's FillRectangle, so the result depends on its fillColorFlag, unlike
// RasterDrawRectangle.
int RasterDrawRectangleFrame(RasterJob* job, int left, int top, int right, int bottom) {
  if (!job) return PRN_ERR_NO_JOB;
  return job->canvas.FillRectangle(Shift(job, left), top, Shift(job, right), bottom);
}

int RasterDrawBitmap(RasterJob* job, QyBitmap bitmap, int x, int y) {
  return RasterDrawBitmapClipped(job, bitmap, x, y, 0, 0);
}

int RasterDrawBitmapClipped(RasterJob* job, QyBitmap bitmap, int x, int y, int width, int height) {
  if (!job) return PRN_ERR_NO_JOB;
  QyBitmapInfo info{};
  // Zero sizes are filled in separately: width 0 and height 40 for a 200 x 100 bitmap give 200 x
  // 40. If the bitmap cannot be queried, the zeros go on to DrawBitmap unchanged.
  if (qyGetBitmapInfo(bitmap, &info) == 0) {
    if (width == 0) width = info.width;
    if (height == 0) height = info.height;
  }
  return job->canvas.DrawBitmap(Shift(job, x), y, width, height, bitmap);
}

int RasterSetFont(RasterJob* job, int pointSize, const WCHAR* faceName, int factor) {
  if (!job) return PRN_ERR_NO_JOB;
  // Multiplied in 64 bits and then clamped: 100000000 times 30 is 3000000000, beyond int, and
  // becomes INT_MAX.
  int64_t size = static_cast<int64_t>(pointSize) * factor;
  return job->canvas.SetFont(size > INT_MAX ? INT_MAX : size < INT_MIN ? INT_MIN : static_cast<int>(size), faceName);
}

int RasterSetFontOptions(RasterJob* job, int italic, int bold, int underline) {
  if (!job) return PRN_ERR_NO_JOB;
  return job->canvas.SetFontOptions(italic, bold, underline);
}

int RasterGetCharHeight(RasterJob* job, int* height) {
  if (!job) return PRN_ERR_NO_JOB;
  // A fixed sample keeps the height independent of the caller's text; it follows the current font.
  if (height) *height = job->canvas.CharHeight(u"HI");
  return PRN_OK;
}

int RasterGetCharsWidth(RasterJob* job, const WCHAR* text, int count, int* width) {
  if (!job) return PRN_ERR_NO_JOB;
  // No characters measure 0, italic or not: the italic allowance belongs to
  // text that is there.
  size_t length = 0;
  while (text && text[length]) ++length;
  const bool none = count <= 0 || length == 0;
  if (width) *width = none ? 0 : job->canvas.CharsWidth(text, count);
  return PRN_OK;
}

// The context still belongs to the canvas. A change of orientation destroys it and makes another,
// so callers must fetch it again afterwards.
void* RasterGetDeviceContext(RasterJob* job) { return job ? job->canvas.dc : nullptr; }

int RasterGetPageExtent(RasterJob* job, int* width, int* height) {
  if (!job) return PRN_ERR_NO_JOB;
  if (width) *width = job->pageWidth;
  if (height) *height = job->pageHeight;
  return PRN_OK;
}

int RasterSetOrientation(RasterJob* job, int orientation) {
  if (!job) return PRN_ERR_NO_JOB;
  if (orientation == job->orientation) return PRN_OK;
  job->canvas.DestroyCanvas();
  // Must be set before the rebuild, since the geometry hook and the canvas creation both read it.
  job->orientation = orientation;
  return BuildRasterPage(job);
}

int RasterWrite(OutLibHandle port, const unsigned char* bytes, int length) {
  if (bytes && length > 0) OutLibWrite(port, bytes, length);
  return PRN_OK;
}

int RasterDrawLogo(RasterJob*) { return PRN_ERR_NOT_SUPPORTED; }

int RasterClosePort(RasterJob* job) {
  if (!job) return PRN_ERR_NO_JOB;
  const int result = ClosePort(job->port);
  // Cleared so that the record no longer names a closed port. The canvas goes whatever ClosePort
  // returned.
  job->port = 0;
  job->canvas.DestroyCanvas();
  return result;
}

} // namespace quillory
