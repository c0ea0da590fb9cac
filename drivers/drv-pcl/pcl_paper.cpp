#include "drivers/drv-pcl/pcl_paper.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/office_paper.h"
#include "printer_config/prn_config.h"

namespace quillory::pcl {
namespace {

// The printer cannot print within a quarter inch of each side, nor within
// 0.3 in of the top and bottom (0.4 in when the page is turned).
constexpr double kUnprintableAcross = 0.5;
constexpr double kUnprintableDownPortrait = 0.6;
constexpr double kUnprintableDownLandscape = 0.8;

} // namespace

int LeftOffsetDots(std::u16string_view leftMargin) { return OfficeMarginDots(leftMargin, kResolution); }

PageGeometry GeometryFor(std::u16string_view paperName, std::u16string_view leftMargin, int orientation) {
  return OfficePageGeometry(paperName, leftMargin, kResolution, kUnprintableAcross,
                            orientation == 1 ? kUnprintableDownLandscape : kUnprintableDownPortrait);
}

int ComputePageGeometry(RasterJob* job, PageGeometry* geometry) {
  if (!job || !geometry) return PRN_ERR_NO_JOB;
  PrnConfig config;
  ReadConfig(&config); // a missing configuration leaves the names empty: Letter, no margin
  *geometry = GeometryFor(config.paperName, config.leftMargin, job->orientation);
  return PRN_OK;
}

} // namespace quillory::pcl
