#pragma once
// The Panasonic raster driver's job record: the common raster job, the
// packet link that owns the port, and the barcodes attached to lines of the
// page being drawn.
#include "drivers/common/panasonic_link.h"
#include "drivers/common/raster_job.h"

#include <string>
#include <type_traits>
#include <vector>

namespace quillory::panasonic_raster {

inline constexpr int kResolution = 203;
inline constexpr double kPaperWidthInches = 2.0;
inline constexpr double kPaperHeightInches = 8.0;
// Dots across the print head; the page is always reported this wide.
inline constexpr int kPageWidth = 384;
inline constexpr int kLineBytes = kPageWidth / 8;
inline constexpr int kLinesPerPacket = 20;

// One PrnDrawBarCode call, printed by the printer's own barcode command when
// the page is sent, right after canvas line y.
struct BarcodeItem {
  int x = 0;            // kept as given; the printer places barcodes at the left edge
  int y = 0;            // canvas line after which the barcode is printed
  int type = 0;
  std::string data;     // in the device's single-byte code page
  int height = 0;
  int narrow = 0;
  int wide = 0;
  int textVisible = 0;
};

struct PanasonicRasterJob {
  // First, so the handle, this record and its RasterJob share one address.
  // Its port stays 0: the link owns the port.
  RasterJob raster;
  PanasonicLink link;
  std::vector<BarcodeItem> barcodes;
};

// The hooks get the RasterJob and find the whole record at the same address.
static_assert(std::is_standard_layout_v<PanasonicRasterJob>);

inline PanasonicRasterJob* AsPanasonicJob(RasterJob* job) { return reinterpret_cast<PanasonicRasterJob*>(job); }

// Sends the canvas as 20-line packets with the barcodes between them (see
// panasonic_send_page.cpp). 0 after a page that went out completely.
int SendPage(RasterJob* job);

// Forgets the page's barcodes and clears the canvas; 0.
int FinishPage(RasterJob* job);

extern const RasterDriverHooks kHooks;

} // namespace quillory::panasonic_raster
