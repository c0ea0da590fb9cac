#pragma once
// PPD files for our drivers, written from what a driver says about itself:
// its printer name and version, its papers with the page each gives (dots
// and resolution) and its margin choices. The queue's options name the
// driver (*QuilloryDriver), the paper (PageSize, whose *QuilloryPaper
// attribute holds the driver's own paper name) and the margin
// (QuilloryMargin); the filter rastertoquillory reads them back.
#include <string>
#include <vector>

namespace quillory::cups {

inline constexpr const char* kFilterName = "rastertoquillory";

struct PpdPaper {
  std::string name; // the driver's paper name, e.g. "80mm x Cont. Feed"
  int widthDots = 0;
  int heightDots = 0;
  int resolution = 0; // dots per inch, both ways
};

struct PpdDriver {
  std::string library;     // "drv-star-tsp"
  std::string printerName; // "StarTSP600 Fidelis"
  std::string version;     // "1.0"
  std::vector<PpdPaper> papers;
  std::vector<std::string> margins; // the driver's margin choices, e.g. "0", "0.25"
};

// A paper as the PPD offers it.
struct PpdPageSize {
  std::string keyword; // PageSize choice, e.g. "80mm_x_Cont_Feed"
  PpdPaper paper;
};

// The papers a PPD can offer, each with a keyword of its own made from its
// name. A paper whose name a PPD cannot carry (a double quote, a control or
// non-ASCII character), or whose page is empty, is left out with a warning.
std::vector<PpdPageSize> PpdPageSizes(const PpdDriver& driver, std::vector<std::string>* warnings);

// The margin choices a PPD can carry as option keywords (others are left
// out with a warning).
std::vector<std::string> PpdMargins(const PpdDriver& driver, std::vector<std::string>* warnings);

// The whole PPD file; empty when the driver offers no paper a PPD can carry.
// The first paper and the first margin are the defaults.
std::string WritePpd(const PpdDriver& driver, std::vector<std::string>* warnings);

// Points (1/72 inch) for a number of dots, as written in the PPD: two
// decimals, so a rasteriser at the same resolution gives the dots back.
std::string DotsToPoints(int dots, int resolution);

} // namespace quillory::cups
