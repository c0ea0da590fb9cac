#pragma once
// What the CUPS tests share: where the build put our CUPS programs, raster
// pages written as CUPS writes them, PPDs of our drivers, PDFs made and
// rasterised by outside tools, and a comparison of printed dots that allows
// for the rasterisers' different edge rounding.
#include "tests/cups/raster_stream.h"
#include "tools/decoders/page_image.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillory::test {

// Programs of the build: build/cups/filter/rastertoquillory,
// build/cups/backend/quillory, build/bin/quillory.
std::string FilterProgram();
std::string BackendProgram();
std::string QuilloryProgram();

// What the printer should print for a test page on a page of pageWidth x
// pageHeight dots, its left edge moved right by `shift` dots (the margin):
// the page's ink, cut off at the paper's edges.
decode::PageImage ExpectedPrint(const TestPage& page, int pageWidth, int pageHeight, int shift = 0);

// The driver's PPD written by `quillory cups-ppd` into `folder`; "" on failure.
std::string WriteDriverPpd(const std::string& driver, const std::filesystem::path& folder);

// A PDF of one page of widthPt x heightPt points holding the PostScript
// drawing `drawing`, made with Ghostscript's ps2pdf; "" on failure.
std::string MakePdf(const std::string& drawing, double widthPt, double heightPt, const std::filesystem::path& folder,
                    const std::string& name);
// A drawing of black shapes and a line of text on a page of that size.
std::string TestDrawing(double widthPt, double heightPt, int variant = 0);

// The PDF's first page rasterised by poppler's pdftoppm in black and white
// at `dpi`; an empty page on failure.
decode::PageImage RasterisePdf(const std::string& pdf, int dpi);

// How two prints of the same page differ. A black dot of one print is
// matched when the other has a black dot within `reach` dots of it.
struct InkComparison {
  long oursBlack = 0;
  long referenceBlack = 0;
  long oursUnmatched = 0;      // black in ours, nothing near in the reference
  long referenceUnmatched = 0; // black in the reference, nothing near in ours
};
InkComparison CompareInk(const decode::PageImage& ours, const decode::PageImage& reference, int reach = 1);
std::ostream& operator<<(std::ostream& out, const InkComparison& c);

} // namespace quillory::test
