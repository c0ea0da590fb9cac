#pragma once
// The job record shared by the raster drivers and the hooks through which a
// driver plugs its own printer language into the common raster entries.
//
// A driver's own job record puts a RasterJob first and adds its fields after
// it, so the PrnJob handle, the driver's record and its RasterJob are the same
// address (every type here is standard-layout). A driver that keeps its port
// in a protocol record of its own (Panasonic) leaves `port` at 0 and keeps
// the protocol record in its own fields.
#include "drivers/common/raster_canvas.h"
#include "interfaces/outlib.h"
#include "platform/string_list.h"

#include <type_traits>

namespace quillory {

struct RasterJob;

// What ComputePageGeometry gives for the job's orientation.
struct PageGeometry {
  bool inDots = false;       // true: widthDots x heightDots (CreateFromDots)
  double widthInches = 0;    // otherwise the sizes in inches (CreateFromInches)
  double heightInches = 0;
  int widthDots = 0;
  int heightDots = 0;
  int resolution = 0;        // dots per inch
  int leftOffset = 0;        // dots added to every x coordinate
  int pageWidthCap = 0;      // > 0: the reported page width is at most this
  int fixedPageWidth = 0;    // > 0: the reported page width is always this
  int pageHeightCut = 0;     // dots taken off the reported page height (a margin across a turned page)
};

// The per-driver hooks. Each receives the driver's job record through its
// RasterJob (cast back to the driver's record type inside the hook).
struct RasterDriverHooks {
  // From the printer configuration (paper name, left margin) and the job's
  // orientation to the canvas size and the left offset. Returns 0 or a
  // result code.
  int (*ComputePageGeometry)(RasterJob* job, PageGeometry* geometry);
  // Bytes written right after the port is opened (may be null: none).
  int (*StartJob)(RasterJob* job);
  // Encodes the canvas and writes it to the port (PrnNewPage).
  int (*SendPage)(RasterJob* job);
  // Page-end commands and ClearPage (null: ClearPage alone, result 0).
  int (*FinishPage)(RasterJob* job);
  // The lists of DrvGetDriverInfo.
  int (*DriverInfo)(QyString* printerName, QyString* version, QyStringList* papers, QyStringList* margins,
                    QyStringList* modes);
};

struct RasterJob {
  OutLibHandle port = 0;   // the port library's handle (first field)
  RasterCanvas canvas;
  int orientation = 0;     // 0 portrait, 1 landscape
  int leftOffset = 0;      // dots added to every x coordinate
  int pageWidth = 0;       // dots
  int pageHeight = 0;      // dots
  const RasterDriverHooks* hooks = nullptr;
};

static_assert(std::is_standard_layout_v<RasterCanvas>);
static_assert(std::is_standard_layout_v<RasterJob>);

} // namespace quillory
