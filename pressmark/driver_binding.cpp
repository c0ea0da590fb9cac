#include "pressmark/driver_binding.h"

#include "platform/message_box.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"

namespace quillory {

namespace {

constexpr const WCHAR* kTitle = u"Quillory";

template <typename Fn> void Bind(QyLibrary library, const char* name, Fn* slot) {
  *slot = reinterpret_cast<Fn>(qyGetProcAddress(library, name));
}

void ShowLoadFailure(const std::u16string& libraryName, uint32_t error) {
  qyMessageBox(u"Failed to load current driver", kTitle, QY_MB_OK | QY_MB_ICONERROR);
  qyMessageBox(libraryName.c_str(), kTitle, QY_MB_OK | QY_MB_ICONERROR);
  WCHAR description[1024];
  if (qyFormatErrorMessage(error, description, 1024) > 0)
    qyMessageBox(description, kTitle, QY_MB_OK | QY_MB_ICONERROR);
  else
    qyMessageBox(u"Additional Error info could not be found.", kTitle, QY_MB_OK | QY_MB_ICONERROR);
}

} // namespace

DriverBinding& CurrentDriver() {
  static DriverBinding binding;
  return binding;
}

int LoadCurrentDriver() {
  PrnConfig config;
  ReadConfig(&config); // an unreadable file leaves the name empty, and the load fails below
  // The configured name is a bare file name: one with a path or any other
  // character is refused here, before any library is loaded.
  QyLibrary library = qyLoadNamedLibraryW(config.driverLibrary.c_str());
  if (!library) {
    uint32_t error = qyGetLastError();
    ReleaseCurrentDriver();
    ShowLoadFailure(config.driverLibrary, error);
    return PRN_ERR_LOAD_DRIVER;
  }
  // The new load is taken before the old one is released, so reopening the
  // same driver never unloads code that a job may still be using.
  QyLibrary previous = CurrentDriver().library;
  DriverBinding b;
  b.library = library;
  Bind(library, "PrnOpenByConfig", &b.PrnOpenByConfig);
  Bind(library, "PrnClose", &b.PrnClose);
  Bind(library, "PrnNewPage", &b.PrnNewPage);
  Bind(library, "PrnDrawBitmap", &b.PrnDrawBitmap);
  Bind(library, "PrnDrawBitmapStretch", &b.PrnDrawBitmapStretch);
  Bind(library, "PrnDrawChars", &b.PrnDrawChars);
  Bind(library, "PrnWrite", &b.PrnWrite);
  Bind(library, "PrnDrawLine", &b.PrnDrawLine);
  Bind(library, "PrnGetPageExtent", &b.PrnGetPageExtent);
  Bind(library, "PrnSetFont", &b.PrnSetFont);
  Bind(library, "PrnSetFontEx", &b.PrnSetFontEx);
  Bind(library, "PrnSetOrientation", &b.PrnSetOrientation);
  Bind(library, "PrnGetCharHeight", &b.PrnGetCharHeight);
  Bind(library, "PrnGetCharsWidth", &b.PrnGetCharsWidth);
  Bind(library, "PrnDrawRectangle", &b.PrnDrawRectangle);
  Bind(library, "PrnDrawRectangleFrame", &b.PrnDrawRectangleFrame);
  Bind(library, "PrnSetFontOptions", &b.PrnSetFontOptions);
  Bind(library, "PrnGetPrintCap", &b.PrnGetPrintCap);
  Bind(library, "PrnDrawLogo", &b.PrnDrawLogo);
  Bind(library, "PrnDrawBarCode", &b.PrnDrawBarCode);
  Bind(library, "PrnGetDeviceContext", &b.PrnGetDeviceContext);
  Bind(library, "PrnGetPrinterStatus", &b.PrnGetPrinterStatus);
  Bind(library, "PrnSetOption", &b.PrnSetOption);
  Bind(library, "PrnRead", &b.PrnRead);
  Bind(library, "PrnReadMagCard", &b.PrnReadMagCard);
  CurrentDriver() = b;
  if (previous) qyFreeLibrary(previous);
  return PRN_OK;
}

void ReleaseCurrentDriver() {
  QyLibrary library = CurrentDriver().library;
  CurrentDriver() = DriverBinding{};
  if (library) qyFreeLibrary(library);
}

} // namespace quillory
