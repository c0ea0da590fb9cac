#pragma once
// The driver entries that behave the same in every raster driver. A driver's
// exported Prn* entry converts its handle to the RasterJob (null for a null
// handle) and calls the function here; the x coordinates of every drawing
// entry are moved right by the job's left offset.
#include "drivers/common/open_port.h"
#include "drivers/common/raster_job.h"
#include "platform/graphics/bitmap.h"

namespace quillory {

// Sets the hooks and orientation 0 and builds the canvas, left offset and
// page size (BuildRasterPage). 0 or the canvas result.
int InitRasterJob(RasterJob* job, const RasterDriverHooks* hooks);

// PrnOpenByConfig of a driver whose job record is a plain RasterJob: a
// variable that already holds a job gives 3. Without a canvas there is no
// job (the variable is left as it was); otherwise the port is set up and
// opened, `afterPortSetUp` (when given) runs once the port is set up whatever
// the open gave (its result is not taken), and the job is handed back even
// after a port failure, for PrnClose. The first failure is returned, a port
// failure as the driver contract's code (MapPortResult).
int OpenPlainRasterJob(void** handle, const RasterDriverHooks* hooks, PortZeroMode mode,
                       int (*afterPortSetUp)(RasterJob*) = nullptr);

// Computes the geometry for the job's orientation and (re)builds the canvas,
// left offset, page width and page height. 0, the geometry hook's result, or
// the canvas result (5).
int BuildRasterPage(RasterJob* job);

// PrnNewPage: SendPage, then FinishPage. With finishOnlyAfterSuccess the page
// end runs only when SendPage returned 0 and its result is returned;
// otherwise FinishPage always runs and SendPage's result is returned.
// A null job gives nullJobResult.
int RasterNewPage(RasterJob* job, bool finishOnlyAfterSuccess, int nullJobResult);

int RasterDrawChars(RasterJob* job, const WCHAR* text, int x, int y); // always 0
int RasterDrawLine(RasterJob* job, int x1, int y1, int x2, int y2);
int RasterDrawRectangle(RasterJob* job, int left, int top, int right, int bottom);
int RasterDrawRectangleFrame(RasterJob* job, int left, int top, int right, int bottom);
int RasterDrawBitmap(RasterJob* job, QyBitmap bitmap, int x, int y);
// Draws at the bitmap's own size into a width x height rectangle (0 means
// the bitmap's own width or height); nothing is scaled.
int RasterDrawBitmapClipped(RasterJob* job, QyBitmap bitmap, int x, int y, int width, int height);
// SetFont(pointSize * factor, faceName).
int RasterSetFont(RasterJob* job, int pointSize, const WCHAR* faceName, int factor);
int RasterSetFontOptions(RasterJob* job, int italic, int bold, int underline);
// CharHeight of "HI".
int RasterGetCharHeight(RasterJob* job, int* height);
int RasterGetCharsWidth(RasterJob* job, const WCHAR* text, int count, int* width);
void* RasterGetDeviceContext(RasterJob* job);
int RasterGetPageExtent(RasterJob* job, int* width, int* height);
// The same orientation gives 0; otherwise the canvas is rebuilt (white) for
// the new orientation and the rebuild's result returned.
int RasterSetOrientation(RasterJob* job, int orientation);
// One port write of the bytes; its result is ignored: always 0.
int RasterWrite(OutLibHandle port, const unsigned char* bytes, int length);
// Not offered by the raster drivers: 9.
int RasterDrawLogo(RasterJob* job);
// Closes the port (close result returned; 1 for a null job) and destroys the
// canvas. The driver frees its own job record afterwards.
int RasterClosePort(RasterJob* job);

} // namespace quillory
