#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/margin_offset.h"
#include "drivers/drv-star-tsp/star_job.h"
#include "printer_config/prn_config.h"

#include <string>

namespace quillory::star {

double PaperWidthInches(std::u16string_view paperName) {
  struct Roll {
    std::u16string_view marker;
    double widthInches;
  };
  // "82" before "80": a name that holds both is the wider roll.
  static constexpr Roll kRolls[] = {{u"112", 4.1}, {u"82", 2.92}, {u"80", 2.85}, {u"58", 1.97}};
  for (const Roll& roll : kRolls)
    if (paperName.find(roll.marker) != std::u16string_view::npos) return roll.widthInches;
  return 0.0;
}

namespace {

int ComputePageGeometry(RasterJob*, PageGeometry* geometry) {
  PrnConfig config;
  ReadConfig(&config);
  const double width = PaperWidthInches(config.paperName);
  // An unknown roll leaves no page to draw on; refuse it here rather than
  // asking the canvas for a bitmap no dot wide.
  if (width <= 0.0) return PRN_ERR_FAILED;
  geometry->widthInches = width;
  geometry->heightInches = kPaperLengthInches;
  geometry->resolution = kResolution;
  geometry->leftOffset = MarginOffsetDots(config.leftMargin, kResolution);
  return PRN_OK;
}

std::u16string PaperName(std::u16string_view widthMm, std::u16string_view feed) {
  std::u16string name(widthMm);
  name += u"mm x ";
  name += feed;
  return name;
}

int DriverInfo(QyString* printerName, QyString* version, QyStringList* papers, QyStringList* margins,
               QyStringList* modes) {
  const std::u16string roll80 = PaperName(u"80", u"Cont. Feed");
  const std::u16string roll58 = PaperName(u"58", u"Cont. Feed");
  return FillDriverInfo({u"StarTSP600 Fidelis", {roll80.c_str(), roll58.c_str()}, {u"0", u"0.25", u"0.5", u"0.75", u"1"}},
                        printerName, version, papers, margins, modes);
}

} // namespace

const RasterDriverHooks kHooks{ComputePageGeometry, nullptr, SendPage, nullptr, DriverInfo};

} // namespace quillory::star
