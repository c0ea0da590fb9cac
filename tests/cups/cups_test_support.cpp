/*
 * Makes the two sides of a print comparison and compares them. A drawing in PostScript becomes a
 * PDF through ps2pdf, and pdftoppm turns that PDF into the reference page, which CompareInk holds
 * against a page decoded from our own output. For raster tests ExpectedPrint computes the page
 * directly from the test page's ink. Failures of the outside programs are recorded in the running
 * test without stopping it, so callers get an empty path or page and must be ready for it.
 */
#include "tests/cups/cups_test_support.h"

#include "tests/support/program_run.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quillory::test {

namespace fs = std::filesystem;

std::string FilterProgram() { return BuiltProgram("../cups/filter/rastertoquillory"); }
std::string BackendProgram() { return BuiltProgram("../cups/backend/quillory"); }
std::string QuilloryProgram() { return BuiltProgram("quillory"); }

namespace {

// A file that cannot be opened gives an empty string, which RasterisePdf then rejects by its
// header and size.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

} // namespace

// Ink is cut at pageWidth before the shift, and the image is widened by the shift. With pageWidth
// 576 and shift 24, columns 0 to 575 land on 24 to 599 of a 600 dot image.
decode::PageImage ExpectedPrint(const TestPage& page, int pageWidth, int pageHeight, int shift) {
  decode::PageImage image;
  decode::PageImage::Make(pageWidth + shift, pageHeight, &image);
  for (int y = 0; y < std::min(page.height, pageHeight); ++y)
    for (int x = 0; x < std::min(page.width, pageWidth); ++x)
      if (page.ink && page.ink(x, y)) image.SetDot(x + shift, y);
  return image;
}

std::string WriteDriverPpd(const std::string& driver, const fs::path& folder) {
  const std::string path = (folder / (driver + ".ppd")).string();
  ProgramRun run = RunProgram(QuilloryProgram(), {"cups-ppd", driver, "-o", path});
  EXPECT_EQ(run.status, 0) << run.errors;
  return run.status == 0 ? path : std::string();
}

std::string TestDrawing(double widthPt, double heightPt, int variant) {
  const double w = widthPt, h = heightPt;
  std::ostringstream ps;
  // Fixed notation is needed with this precision: two significant digits would write 204.30 as
  // 2e+02.
  ps.setf(std::ios::fixed);
  ps.precision(2);
  // A solid block (left or right by variant), a frame round the page's top
  // part, a thick diagonal and a word in a bold sans face.
  const double blockX = variant == 0 ? w * 0.08 : w * 0.55;
  // The block covers 8% to 43% of the width for variant 0 and 55% to 90% otherwise. The two never
  // overlap, so a comparison can tell the variants apart.
  ps << "newpath " << blockX << " " << h * 0.80 << " moveto " << w * 0.35 << " 0 rlineto 0 " << h * 0.12 << " rlineto "
     << -w * 0.35 << " 0 rlineto closepath fill\n";
  ps << "6 setlinewidth newpath " << w * 0.05 << " " << h * 0.55 << " moveto " << w * 0.9 << " 0 rlineto 0 " << h * 0.2
     << " rlineto " << -w * 0.9 << " 0 rlineto closepath stroke\n";
  ps << "4 setlinewidth newpath " << w * 0.1 << " " << h * 0.30 << " moveto " << w * 0.8 << " " << h * 0.2
     << " rlineto stroke\n";
  ps << "/Helvetica-Bold findfont " << w * 0.14 << " scalefont setfont " << w * 0.08 << " " << h * 0.12
     << " moveto (Quillory) show\n";
  // No showpage here: MakePdf adds it after the drawing.
  return ps.str();
}

std::string MakePdf(const std::string& drawing, double widthPt, double heightPt, const fs::path& folder,
                    const std::string& name) {
  const fs::path ps = folder / (name + ".ps");
  const fs::path pdf = folder / (name + ".pdf");
  {
    // The inner block closes the stream, so the whole file is on disk before ps2pdf reads it.
    std::ofstream out(ps);
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "%!PS-Adobe-3.0\n<< /PageSize [" << widthPt << " " << heightPt << "] >> setpagedevice\n"
        << drawing << "showpage\n";
  }
  ProgramRun run = RunProgram("/usr/bin/ps2pdf", {ps.string(), pdf.string()});
  EXPECT_EQ(run.status, 0) << "ps2pdf: " << run.errors;
  return run.status == 0 ? pdf.string() : std::string();
}

decode::PageImage RasterisePdf(const std::string& pdf, int dpi) {
  decode::PageImage image;
  const fs::path base = fs::path(pdf).replace_extension("");
  // With -singlefile the output is the base name plus ".pbm", without a page number, so it lands
  // beside the PDF.
  ProgramRun run = RunProgram("/usr/bin/pdftoppm", {"-mono", "-r", std::to_string(dpi), "-f", "1", "-l", "1",
                                                        "-singlefile", pdf, base.string()});
  EXPECT_EQ(run.status, 0) << "pdftoppm: " << run.errors;
  const std::string pbm = ReadFile(base.string() + ".pbm");
  // "P4", width, height, one whitespace byte, then rows of 1 = black.
  std::istringstream header(pbm);
  std::string magic;
  int width = 0, height = 0;
  header >> magic >> width >> height;
  // After "P4\n576 1624\n" is parsed, tellg gives 11, the last line end, and the dots start at 12.
  const auto start = static_cast<size_t>(header.tellg()) + 1;
  // Rows are padded to whole bytes: 576 dots take 72 bytes, 577 take 73.
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  if (magic != "P4" || width <= 0 || height <= 0 || pbm.size() < start + rowBytes * height) {
    ADD_FAILURE() << "pdftoppm wrote no usable PBM for " << pdf;
    return image;
  }
  decode::PageImage::Make(width, height, &image, dpi);
  // Copying whole rows relies on PageImage packing its dots as PBM does.
  for (int y = 0; y < height; ++y) std::memcpy(image.Row(y), pbm.data() + start + rowBytes * y, rowBytes);
  return image;
}

InkComparison CompareInk(const decode::PageImage& ours, const decode::PageImage& reference, int reach) {
  InkComparison c;
  // Searches a square, 5 x 5 dots for a reach of 2. Near the edges it asks for dots outside the
  // page, so it relies on Dot accepting such coordinates.
  auto near = [reach](const decode::PageImage& page, int x, int y) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (page.Dot(x + dx, y + dy)) return true;
    return false;
  };
  // The larger size of the two, so that ink beyond the smaller page counts as unmatched instead of
  // being passed over.
  const int width = std::max(ours.width, reference.width);
  const int height = std::max(ours.height, reference.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Both directions are needed: a blank print has no unmatched dots of its own, and only the
      // reference's unmatched dots reveal it.
      if (ours.Dot(x, y)) {
        ++c.oursBlack;
        if (!near(reference, x, y)) ++c.oursUnmatched;
      }
      if (reference.Dot(x, y)) {
        ++c.referenceBlack;
        if (!near(ours, x, y)) ++c.referenceUnmatched;
      }
    }
  }
  return c;
}

std::ostream& operator<<(std::ostream& out, const InkComparison& c) {
  return out << "ours " << c.oursBlack << " black dots (" << c.oursUnmatched << " unmatched), reference "
             << c.referenceBlack << " (" << c.referenceUnmatched << " unmatched)";
}

} // namespace quillory::test
