#include "drivers/drv-pcl/pcl_paper.h"

#include "drivers/common/driver_contract.h"
#include "printer_config/prn_config.h"

namespace quillory::pcl {
namespace {

struct NamedPaper {
  std::u16string_view name;
  PaperInches size;
};

// "Envelope DL" and "Envelope C5" print on the Letter area.
constexpr NamedPaper kPapers[] = {
    {u"Letter (8.5 x 11)", {8.5, 11.0}},
    {u"Franklin Monarch (8.5 x 11)", {8.5, 11.0}},
    {u"Franklin Classic (5.5 x 8.5)", {5.5, 8.5}},
    {u"Franklin Compact (4.25 x 6.75)", {4.25, 6.75}},
    {u"Franklin Pocket (3.5 x 6)", {3.5, 6.0}},
    {u"Legal (8.5 x 14)", {8.5, 14.0}},
    {u"Executive", {7.25, 10.5}},
    {u"A4 (210mm x 297mm)", {8.25, 11.69}},
    {u"A5 (148mm x 220mm)", {5.83, 8.27}},
    {u"A6 (105mm x 148mm)", {4.125, 5.83}},
    {u"Envelope #10", {4.125, 9.5}},
    {u"Envelope DL", {8.5, 11.0}},
    {u"Envelope C5", {8.5, 11.0}},
    {u"Envelope Monarch", {3.875, 7.5}},
};

struct NamedMargin {
  std::u16string_view text;
  double inches;
};

constexpr NamedMargin kMargins[] = {{u"0.25", 0.25}, {u"0.5", 0.5}, {u"0.75", 0.75}, {u"1", 1.0},
                                    {u"1.25", 1.25}, {u"1.5", 1.5}, {u"1.75", 1.75}, {u"2", 2.0}};

// The printer cannot print within a quarter inch of each side, nor within
// 0.3 in of the top and bottom (0.4 in when the page is turned).
constexpr double kUnprintableAcross = 0.5;
constexpr double kUnprintableDownPortrait = 0.6;
constexpr double kUnprintableDownLandscape = 0.8;

} // namespace

PaperInches PaperFor(std::u16string_view paperName) {
  for (const NamedPaper& paper : kPapers)
    if (paper.name == paperName) return paper.size;
  return kPapers[0].size;
}

int LeftOffsetDots(std::u16string_view leftMargin) {
  for (const NamedMargin& margin : kMargins)
    if (margin.text == leftMargin) return static_cast<int>(margin.inches * static_cast<double>(kResolution));
  return 0;
}

PageGeometry GeometryFor(std::u16string_view paperName, std::u16string_view leftMargin, int orientation) {
  const PaperInches paper = PaperFor(paperName);
  PageGeometry geometry;
  geometry.resolution = kResolution;
  geometry.widthInches = paper.width - kUnprintableAcross;
  geometry.heightInches =
      paper.height - (orientation == 1 ? kUnprintableDownLandscape : kUnprintableDownPortrait);
  geometry.leftOffset = LeftOffsetDots(leftMargin);
  return geometry;
}

int ComputePageGeometry(RasterJob* job, PageGeometry* geometry) {
  if (!job || !geometry) return PRN_ERR_NO_JOB;
  PrnConfig config;
  ReadConfig(&config); // a missing configuration leaves the names empty: Letter, no margin
  *geometry = GeometryFor(config.paperName, config.leftMargin, job->orientation);
  return PRN_OK;
}

} // namespace quillory::pcl
