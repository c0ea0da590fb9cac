// Page geometry, page end and driver information of the Panasonic raster
// driver.
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/margin_offset.h"
#include "drivers/drv-panasonic-raster/panasonic_raster_job.h"
#include "printer_config/prn_config.h"

namespace quillory::panasonic_raster {
namespace {

// The roll is the same whatever paper is configured; only the left margin
// is taken from the configuration.
int ComputePageGeometry(RasterJob*, PageGeometry* geometry) {
  PrnConfig config;
  ReadConfig(&config); // a missing configuration leaves the margin empty: no offset
  geometry->widthInches = kPaperWidthInches;
  geometry->heightInches = kPaperHeightInches;
  geometry->resolution = kResolution;
  geometry->leftOffset = MarginOffsetDots(config.leftMargin, kResolution);
  geometry->fixedPageWidth = kPageWidth;
  return PRN_OK;
}

int DriverInfo(QyString* printerName, QyString* version, QyStringList* papers, QyStringList* margins,
               QyStringList* modes) {
  return FillDriverInfo({u"Panasonic Fidelis", {u"Roll"}, {u"0", u"0.25", u"0.5", u"0.75", u"1"}}, printerName,
                        version, papers, margins, modes);
}

} // namespace

int FinishPage(RasterJob* job) {
  AsPanasonicJob(job)->barcodes.clear();
  job->canvas.ClearPage();
  return PRN_OK;
}

const RasterDriverHooks kHooks = {ComputePageGeometry, nullptr, SendPage, FinishPage, DriverInfo};

} // namespace quillory::panasonic_raster
