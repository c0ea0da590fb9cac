#include "drivers/drv-canon/canon_paper.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/office_paper.h"
#include "printer_config/prn_config.h"

namespace quillory::canon {

namespace {

// The i70 prints no closer than 0.3 in to the sides and 0.45 in to the top
// and bottom of the sheet.
constexpr double kUnprintableAcross = 0.6;
constexpr double kUnprintableDown = 0.9;

} // namespace

PageGeometry GeometryFor(std::u16string_view paperName, std::u16string_view leftMargin) {
  return OfficePageGeometry(paperName, leftMargin, kResolution, kUnprintableAcross, kUnprintableDown);
}

int ComputePageGeometry(RasterJob* job, PageGeometry* geometry) {
  if (!job || !geometry) return PRN_ERR_NO_JOB;
  PrnConfig config;
  ReadConfig(&config); // a missing configuration leaves the names empty: Letter, no margin
  *geometry = GeometryFor(config.paperName, config.leftMargin);
  return PRN_OK;
}

} // namespace quillory::canon
