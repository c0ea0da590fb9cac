#pragma once
// The print manager's binding to the current driver library: one per
// process, filled when a job is opened and released when it is closed.
#include "drivers/common/driver_contract.h"
#include "platform/loader.h"

namespace quillory {

struct DriverBinding {
  QyLibrary library = nullptr;
  PFN_PrnOpenByConfig PrnOpenByConfig = nullptr;
  PFN_PrnClose PrnClose = nullptr;
  PFN_PrnNewPage PrnNewPage = nullptr;
  PFN_PrnDrawBitmap PrnDrawBitmap = nullptr;
  PFN_PrnDrawBitmapStretch PrnDrawBitmapStretch = nullptr;
  PFN_PrnDrawChars PrnDrawChars = nullptr;
  PFN_PrnWrite PrnWrite = nullptr;
  PFN_PrnDrawLine PrnDrawLine = nullptr;
  PFN_PrnGetPageExtent PrnGetPageExtent = nullptr;
  PFN_PrnSetFont PrnSetFont = nullptr;
  PFN_PrnSetFontEx PrnSetFontEx = nullptr;
  PFN_PrnSetOrientation PrnSetOrientation = nullptr;
  PFN_PrnGetCharHeight PrnGetCharHeight = nullptr;
  PFN_PrnGetCharsWidth PrnGetCharsWidth = nullptr;
  PFN_PrnDrawRectangle PrnDrawRectangle = nullptr;
  PFN_PrnDrawRectangleFrame PrnDrawRectangleFrame = nullptr;
  PFN_PrnSetFontOptions PrnSetFontOptions = nullptr;
  PFN_PrnGetPrintCap PrnGetPrintCap = nullptr;
  PFN_PrnDrawLogo PrnDrawLogo = nullptr;
  PFN_PrnDrawBarCode PrnDrawBarCode = nullptr;
  PFN_PrnGetDeviceContext PrnGetDeviceContext = nullptr;
  PFN_PrnGetPrinterStatus PrnGetPrinterStatus = nullptr;
  PFN_PrnSetOption PrnSetOption = nullptr;
  PFN_PrnRead PrnRead = nullptr;
  PFN_PrnReadMagCard PrnReadMagCard = nullptr;
};

// The process-wide binding.
DriverBinding& CurrentDriver();

// Reads the configuration, loads the driver library it names and binds
// every entry. On failure shows the three load-failure message boxes and
// returns PRN_ERR_LOAD_DRIVER with nothing bound.
int LoadCurrentDriver();

// Releases the bound library (if any) and clears every entry.
void ReleaseCurrentDriver();

} // namespace quillory
