#pragma once
// What sets the O'Neil 4-inch and 2-inch printers apart. The two driver
// libraries are built from the same source; QY_ONEIL_2T selects the 2-inch
// printer, otherwise the 4-inch one is built.
#include <string_view>

namespace quillory::oneil {

struct Model {
  const char16_t* printerName;
  double paperWidthInches;  // given to the canvas
  double paperLengthInches;
  int resolution;           // dots per inch, both axes
  int pageWidthCap;         // the reported page width is at most this
  int lineBytes;            // bytes of every graphics line sent (L)
  int blockLines;           // graphics lines per block (B)
  bool pagePrologue;        // BACK/AHEAD/LP at the start of every page
  bool relinkAfterBlock;    // EZ{LP} again after each block's ESC "E"
  int writeAttempts;        // tries per write while a page is sent
};

inline constexpr Model k4T{u"Oneil 4T Fidelis", 4.08, 8.0, 203, 832, 104, 200, true, true, 100};
inline constexpr Model k2T{u"Oneil 2T Fidelis", 2.0, 8.0, 203, 384, 48, 100, false, false, 3};

#ifdef QY_ONEIL_2T
inline constexpr const Model& kModel = k2T;
#else
inline constexpr const Model& kModel = k4T;
#endif

inline constexpr std::string_view kEsc = "\x1B";
inline constexpr std::string_view kLinePrinterMode = "\x1B" "EZ{LP}";
inline constexpr std::string_view kBack = "\x1B" "EZ{BACK:10}";
inline constexpr std::string_view kAhead = "\x1B" "EZ{AHEAD:9}";
inline constexpr std::string_view kBlockStart = "\x1B" "B";
inline constexpr std::string_view kBlockEnd = "\x1B" "E";

} // namespace quillory::oneil
