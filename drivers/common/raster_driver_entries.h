/*
 * Generates a driver's exported Prn functions from macros, so a driver file gets the shared set
 * from a single line at file scope. Each generated function converts its handle through
 * ToRasterJob and passes the job on to the matching Raster function, which decides what a null job
 * returns. Setting a font takes one extra step: FontFactorFor works out the multiplier before
 * RasterSetFont is called. No state is kept here; what lasts between calls lives in the RasterJob
 * and its canvas.
 */
#pragma once
// The exported entries that every raster driver answers the same way. A
// driver library writes, at file scope,
//
//   QY_RASTER_DRIVER_COMMON_ENTRIES(ToRasterJob, fontFactor)
//
// where ToRasterJob(PrnJob) gives the job's RasterJob (null for a null
// handle) and fontFactor is what PrnSetFont multiplies the point size by: a
// number, or a function of the RasterJob* for a driver whose factor follows
// the job's resolution. The driver then exports only the entries that are its
// own: opening, closing, pages, writes, bitmap stretching, barcodes and
// capabilities. A driver whose page cannot be turned writes
// QY_RASTER_DRIVER_DRAWING_ENTRIES instead and its own PrnSetOrientation.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_export.h"
#include "drivers/common/raster_entries.h"

#include <type_traits>

namespace quillory {

// Lets the macro's second argument be either a number or something callable. The Canon driver
// passes the constant 30, so Factor is int, 30 comes back, and a point size of 12 reaches the
// canvas as 360. A callable is asked again on each PrnSetFont call, so its answer may change with
// the job. A null job gives 0 without calling it, and RasterSetFont rejects that job before it
// uses the factor.
template <class Factor> int FontFactorFor(const Factor& factor, RasterJob* job) {
  // The choice must be made at compile time: with an int, factor(job) would not compile, and a
  // callable could not be returned as an int. The branch that does not apply is discarded for that
  // Factor.
  if constexpr (std::is_invocable_r_v<int, const Factor&, RasterJob*>)
    return job ? factor(job) : 0;
  else
    return factor;
}

} // namespace quillory

// Expands to the drawing entries plus PrnSetOrientation. A driver writes one of the two macros,
// not both, because the second would define the drawing entries again.
#define QY_RASTER_DRIVER_COMMON_ENTRIES(ToRasterJob, fontFactor)                                                     \
  QY_RASTER_DRIVER_DRAWING_ENTRIES(ToRasterJob, fontFactor)                                                          \
  QY_DRIVER_ENTRY int PrnSetOrientation(PrnJob handle, int orientation) {                                            \
    return quillory::RasterSetOrientation(ToRasterJob(handle), orientation);                                         \
  }

// The arguments are pasted in as text, so ToRasterJob and fontFactor must be visible where the
// driver writes the macro. PrnSetFont keeps the converted handle in a local because both the
// factor and the font call need it. Remarks inside the body have to be block comments: the
// backslashes join the lines, so a line comment would swallow all that follows it. The functions
// themselves need no semicolon after the macro.
#define QY_RASTER_DRIVER_DRAWING_ENTRIES(ToRasterJob, fontFactor)                                                    \
  QY_DRIVER_ENTRY int PrnDrawChars(PrnJob handle, const WCHAR* text, int x, int y) {                                 \
    return quillory::RasterDrawChars(ToRasterJob(handle), text, x, y);                                               \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnDrawLine(PrnJob handle, int x1, int y1, int x2, int y2) {                                   \
    return quillory::RasterDrawLine(ToRasterJob(handle), x1, y1, x2, y2);                                            \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnDrawRectangle(PrnJob handle, int left, int top, int right, int bottom) {                    \
    return quillory::RasterDrawRectangle(ToRasterJob(handle), left, top, right, bottom);                             \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnDrawRectangleFrame(PrnJob handle, int left, int top, int right, int bottom) {               \
    return quillory::RasterDrawRectangleFrame(ToRasterJob(handle), left, top, right, bottom);                        \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnDrawBitmap(PrnJob handle, QyBitmap bitmap, int x, int y) {                                  \
    return quillory::RasterDrawBitmap(ToRasterJob(handle), bitmap, x, y);                                            \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnSetFont(PrnJob handle, int pointSize, const WCHAR* faceName) {                              \
    quillory::RasterJob* job = ToRasterJob(handle);                                                                  \
    return quillory::RasterSetFont(job, pointSize, faceName, quillory::FontFactorFor(fontFactor, job));              \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnSetFontOptions(PrnJob handle, int italic, int bold, int underline) {                        \
    return quillory::RasterSetFontOptions(ToRasterJob(handle), italic, bold, underline);                             \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnGetCharHeight(PrnJob handle, int* height) {                                                 \
    return quillory::RasterGetCharHeight(ToRasterJob(handle), height);                                               \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnGetCharsWidth(PrnJob handle, const WCHAR* text, int count, int* width) {                    \
    return quillory::RasterGetCharsWidth(ToRasterJob(handle), text, count, width);                                   \
  }                                                                                                                  \
  QY_DRIVER_ENTRY void* PrnGetDeviceContext(PrnJob handle) {                                                         \
    return quillory::RasterGetDeviceContext(ToRasterJob(handle));                                                    \
  }                                                                                                                  \
  QY_DRIVER_ENTRY int PrnGetPageExtent(PrnJob handle, int* width, int* height) {                                     \
    return quillory::RasterGetPageExtent(ToRasterJob(handle), width, height);                                        \
  }                                                                                                                  \
  /* The printers keep no logos the driver could call up. */                                                         \
  QY_DRIVER_ENTRY int PrnDrawLogo(PrnJob handle, int, int, int, int, const WCHAR*) {                                 \
    return quillory::RasterDrawLogo(ToRasterJob(handle));                                                            \
  }
