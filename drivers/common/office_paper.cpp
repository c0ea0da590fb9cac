/*
 * Keeps the office papers and left margins in two tables that serve both as the offered lists and
 * as the lookup for a configured choice, so a new entry is offered and recognised together.
 * OfficePageGeometry joins the two lookups into one page geometry.
 */
#include "drivers/common/office_paper.h"

#include "drivers/common/driver_info.h"

namespace quillory {

namespace {

struct NamedPaper {
  const WCHAR* name;
  PaperInches size;
};

// The first entry doubles as the fallback for unknown names, and papers are offered in this order,
// so keep Letter on top.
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
  const WCHAR* text;
  double inches;
};

constexpr NamedMargin kMargins[] = {{u"0", 0.0},    {u"0.25", 0.25}, {u"0.5", 0.5},   {u"0.75", 0.75}, {u"1", 1.0},
                                    {u"1.25", 1.25}, {u"1.5", 1.5},   {u"1.75", 1.75}, {u"2", 2.0}};

} // namespace

PaperInches OfficePaperFor(std::u16string_view paperName) {
  // The comparison is by content, not by pointer, because one side is a string view.
  for (const NamedPaper& paper : kPapers)
    if (paper.name == paperName) return paper.size;
  return kPapers[0].size;
}

// For example, "1.25" at 203 dpi is 253.75, which becomes 253 dots.
int OfficeMarginDots(std::u16string_view leftMargin, int dpi) {
  for (const NamedMargin& margin : kMargins)
    if (margin.text == leftMargin) return static_cast<int>(margin.inches * static_cast<double>(dpi));
  return 0;
}

PageGeometry OfficePageGeometry(std::u16string_view paperName, std::u16string_view leftMargin, int dpi,
                                double borderAcross, double borderDown) {
  const PaperInches paper = OfficePaperFor(paperName);
  PageGeometry geometry;
  geometry.resolution = dpi;
  // Each border is subtracted once, not per edge: Letter with borderAcross 0.5 leaves 8.0 inches.
  geometry.widthInches = paper.width - borderAcross;
  geometry.heightInches = paper.height - borderDown;
  // The margin only sets the offset; the width above is not reduced by it.
  geometry.leftOffset = OfficeMarginDots(leftMargin, dpi);
  return geometry;
}

int FillOfficeDriverInfo(const WCHAR* name, QyString* printerName, QyString* version, QyStringList* papers,
                         QyStringList* margins, QyStringList* modes) {
  // Null lists make FillDriverInfo skip papers and margins, which are appended from the tables
  // below.
  FillDriverInfo({name, {}, {}}, printerName, version, nullptr, nullptr, modes);
  if (papers)
    for (const NamedPaper& paper : kPapers) qyStringListAppend(papers, paper.name);
  if (margins)
    for (const NamedMargin& margin : kMargins) qyStringListAppend(margins, margin.text);
  return 0;
}

} // namespace quillory
