/*
 * Supplies the page geometry and driver information, and ties them with StartJob and SendPage into
 * the hook table that the driver's entries work through.
 */
#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/margin_offset.h"
#include "drivers/drv-oneil-raster/oneil_hooks.h"
#include "drivers/drv-oneil-raster/oneil_model.h"
#include "printer_config/prn_config.h"

namespace quillory::oneil {

namespace {

// The paper is fixed: the configured paper name is read but never changes it.
int ComputePageGeometry(RasterJob*, PageGeometry* geometry) {
  PrnConfig config;
  ReadConfig(&config);
  geometry->widthInches = kModel.paperWidthInches;
  geometry->heightInches = kModel.paperLengthInches;
  geometry->resolution = kModel.resolution;
  // The left margin is the only configured value that reaches the geometry.
  geometry->leftOffset = MarginOffsetDots(config.leftMargin, kModel.resolution);
  // On the 2-inch model, 2.0 inches at 203 dpi make 406 dots, so the cap of 384 applies.
  geometry->pageWidthCap = kModel.pageWidthCap;
  return PRN_OK;
}

int DriverInfo(QyString* printerName, QyString* version, QyStringList* papers, QyStringList* margins,
               QyStringList* modes) {
  return FillDriverInfo({kModel.printerName, {u"Cont. feed"}, {u"0", u"0.25", u"0.5", u"0.75", u"1"}}, printerName,
                        version, papers, margins, modes);
}

} // namespace

// The null entry is the page-finish hook.
const RasterDriverHooks kHooks{ComputePageGeometry, StartJob, SendPage, nullptr, DriverInfo};

} // namespace quillory::oneil
