/*
 * Puts dot-level printing behind a COM dual interface, so that scripts and compiled callers drive
 * the same object. The constant tables describe each method of IPressmarkX for late-bound calls,
 * and PressmarkX supplies the bodies. Most bodies follow one path: check through HasJob that a job
 * is open, convert the arguments, call the matching Prn function on job_, and keep its result in
 * lastResult_. The methods that PressmarkX does not override come from AutomationObject, which
 * works on the same job through kCalls. A job must therefore be opened with OpenByConfig before
 * anything is drawn.
 */
#include "pressmarkauto/pressmark_x.h"

#include "platform/com/dispatch_thunks.h"
#include "pressmark/pressmark.h"
#include "pressmarkauto/automation_object.h"
#include "pressmarkauto/method_arguments.h"
#include "pressmarkauto/pressmarkauto.h"
#include "pressmarkauto/type_library.h"
#include "pressmarkauto/write_thunk.h"


namespace pressmarkauto {

namespace {

using quillory::com::DescribeMethod;
using quillory::com::ParamsOf;
using I = IPressmarkX;

// Places in the interface table count the seven IUnknown and IDispatch entries.
constexpr auto kPrintImage = ParamsOf<&I::PrintImage>("bstrFileName", "nX1", "nY1", "nX2", "nY2",
                                                      "iBitDepthScaleMethod", "lFlags", "pnActualHeight");
// The names stand in the order of the parameters in IPressmarkX::DrawBarCode. A parameter added or
// moved there has to be added or moved here as well.
constexpr auto kDrawBarCode = ParamsOf<&I::DrawBarCode>("nX", "nY", "nBarCodeType", "bstrData", "nHeight",
                                                        "nWidthNarrowBar", "nWidthWideBar", "bTextVisible");
constexpr auto kDrawLogo = ParamsOf<&I::DrawLogo>("nX", "nY", "nScaleX", "nScaleY", "bstrLogoID");
constexpr auto kSetFontOptions = ParamsOf<&I::SetFontOptions>("bItalic", "bBold", "bUnderline");
constexpr auto kGetCharsWidth = ParamsOf<&I::GetCharsWidth>("bstrText", "nLen", "pWidth");
constexpr auto kGetCharHeight = ParamsOf<&I::GetCharHeight>("pHeight");
constexpr auto kSetOrientation = ParamsOf<&I::SetOrientation>("nOrientation");
constexpr auto kSetFont = ParamsOf<&I::SetFont>("nPointSize", "bstrFontName");
constexpr auto kDrawRectangleFrame = ParamsOf<&I::DrawRectangleFrame>("nX1", "nY1", "nX2", "nY2");
constexpr auto kDrawRectangle = ParamsOf<&I::DrawRectangle>("nX1", "nY1", "nX2", "nY2");
constexpr auto kDrawLine = ParamsOf<&I::DrawLine>("nX1", "nY1", "nX2", "nY2");
// A method without parameters still gets its own, empty, list, because each row of kMethods names
// one.
constexpr auto kNewPage = ParamsOf<&I::NewPage>();
constexpr auto kDrawChars = ParamsOf<&I::DrawChars>("bstrText", "nX", "nY");
constexpr auto kClose = ParamsOf<&I::Close>();
constexpr auto kOpenByConfig = ParamsOf<&I::OpenByConfig>();
constexpr auto kGetPrinterStatus = ParamsOf<&I::GetPrinterStatus>("pStatus");
// The list only describes the two parameters. The row for Write in kMethods also names
// InvokeWrite, which handles the call when it comes through IDispatch::Invoke.
constexpr auto kWrite = ParamsOf<&I::Write>("pBytes", "nLen");
constexpr auto kIsPrinterGraphical = ParamsOf<&I::IsPrinterGraphical>("pnGraphical");
constexpr auto kSetFontEx = ParamsOf<&I::SetFontEx>("bstrTypeface", "nFontSizeType", "nFontSize", "nWidthMult",
                                                    "nHeightMult", "nBold", "nItalics", "nUnderline");
constexpr auto kSetOption = ParamsOf<&I::SetOption>("nOption", "nValue");
constexpr auto kGetLastError = ParamsOf<&I::GetLastError>("pnError");
constexpr auto kDrawBitmapStretch = ParamsOf<&I::DrawBitmapStretch>("hBitmap", "nX1", "nY1", "nX2", "nY2");
constexpr auto kGetPageWidth = ParamsOf<&I::GetPageWidth>("pnWidth");
constexpr auto kGetPageHeight = ParamsOf<&I::GetPageHeight>("pnHeight");
constexpr auto kPrintInRect =
    ParamsOf<&I::PrintInRect>("bstrTextToPrint", "nX1", "nY1", "nWidth", "nHeight", "pnCalcHeight");

// In each row the first number is the method's dispatch id and the second its place in the
// interface table. Places run from 7 to 31 in the order of IPressmarkX, so the first method,
// PrintImage, has id 1 and place 7. The ids skip 15: Close has id 14 and place 20, OpenByConfig id
// 16 and place 21, so from there on the id is the place less 5 instead of less 6. Don't close that
// gap, since callers may have stored the ids; a row that differs from the declared order would
// describe the wrong table entry.
const QyMethodData kMethods[] = {
    DescribeMethod<&I::PrintImage>("PrintImage", "method PrintImage", 1, 7, kPrintImage),
    DescribeMethod<&I::DrawBarCode>("DrawBarCode", "method DrawBarCode", 2, 8, kDrawBarCode),
    DescribeMethod<&I::DrawLogo>("DrawLogo", "method DrawLogo", 3, 9, kDrawLogo),
    DescribeMethod<&I::SetFontOptions>("SetFontOptions", "method SetFontOptions", 4, 10, kSetFontOptions),
    DescribeMethod<&I::GetCharsWidth>("GetCharsWidth", "method GetCharsWidth", 5, 11, kGetCharsWidth),
    DescribeMethod<&I::GetCharHeight>("GetCharHeight", "method GetCharHeight", 6, 12, kGetCharHeight),
    DescribeMethod<&I::SetOrientation>("SetOrientation", "method SetOrientation", 7, 13, kSetOrientation),
    DescribeMethod<&I::SetFont>("SetFont", "method SetFont", 8, 14, kSetFont),
    DescribeMethod<&I::DrawRectangleFrame>("DrawRectangleFrame", "method DrawRectangleFrame", 9, 15,
                                           kDrawRectangleFrame),
    DescribeMethod<&I::DrawRectangle>("DrawRectangle", "method DrawRectangle", 10, 16, kDrawRectangle),
    DescribeMethod<&I::DrawLine>("DrawLine", "method DrawLine", 11, 17, kDrawLine),
    DescribeMethod<&I::NewPage>("NewPage", "method NewPage", 12, 18, kNewPage),
    DescribeMethod<&I::DrawChars>("DrawChars", "method DrawChars", 13, 19, kDrawChars),
    DescribeMethod<&I::Close>("Close", "method Close", 14, 20, kClose),
    DescribeMethod<&I::OpenByConfig>("OpenByConfig", "method OpenByConfig", 16, 21, kOpenByConfig),
    DescribeMethod<&I::GetPrinterStatus>("GetPrinterStatus", "method GetPrinterStatus", 17, 22, kGetPrinterStatus),
    DescribeMethod<&I::Write>("Write", "method Write", 18, 23, kWrite, &InvokeWrite<I>),
    DescribeMethod<&I::IsPrinterGraphical>("IsPrinterGraphical", "method IsPrinterGraphical", 19, 24,
                                           kIsPrinterGraphical),
    DescribeMethod<&I::SetFontEx>("SetFontEx", "method SetFontEx", 20, 25, kSetFontEx),
    DescribeMethod<&I::SetOption>("SetOption", "method SetOption", 21, 26, kSetOption),
    DescribeMethod<&I::GetLastError>("GetLastError", "method GetLastError", 22, 27, kGetLastError),
    DescribeMethod<&I::DrawBitmapStretch>("DrawBitmapStretch", "method DrawBitmapStretch", 23, 28,
                                          kDrawBitmapStretch),
    DescribeMethod<&I::GetPageWidth>("GetPageWidth", "method GetPageWidth", 24, 29, kGetPageWidth),
    DescribeMethod<&I::GetPageHeight>("GetPageHeight", "method GetPageHeight", 25, 30, kGetPageHeight),
    DescribeMethod<&I::PrintInRect>("PrintInRect", "method PrintInRect", 26, 31, kPrintInRect),
};

// Ties the interface id, its name and the library version to the rows above. The count is taken
// from the array, 25 rows at present, so a new row needs no change here.
constexpr QyInterfaceData kInterface = {&IID_IPressmarkX, "IPressmarkX", "IPressmarkX Interface",
                                        kTypeLibraryMajorVersion, kTypeLibraryMinorVersion, kMethods,
                                        static_cast<uint16_t>(std::size(kMethods))};

// The entries are matched by position, so their order must be that of the fields of PrintCalls.
// They are the Prn functions for the work the base class does itself, such as opening, closing,
// writing and setting fonts.
constexpr PrintCalls kCalls = {PrnOpenByConfig, PrnClose,          PrnWrite,     PrnSetFont,
                               PrnSetFontEx,    PrnSetFontOptions, PrnSetOption, PrnGetPageExtent,
                               PrnGetPrintCap,  PrnGetPrinterStatus};

// Overrides only the methods that need dot coordinates, text measuring or page control of their
// own. The job and the last result live in the base class, so a result set here is what the
// inherited GetLastError reports.
class PressmarkX final : public AutomationObject<IPressmarkX, kInterface, kCalls> {
public:
  // Fails in two ways before anything is printed, with no open job or with arguments that make no
  // image spec. Both still return S_OK and leave *pnActualHeight as it was, so a caller has to
  // read GetLastError before using the height.
  HRESULT PrintImage(BSTR bstrFileName, LONG nX1, LONG nY1, LONG nX2, LONG nY2, LONG iBitDepthScaleMethod,
                     LONG lFlags, VARIANT* pnActualHeight) override {
    if (!HasJob()) return S_OK;
    PrnImageSpec spec;
    if (!MakeImageSpec(bstrFileName, nX1, nY1, nX2, nY2, iBitDepthScaleMethod, lFlags, &spec)) {
      // No Prn function has run at this point, so the result must be set by hand; otherwise
      // GetLastError would still report the call before this one.
      lastResult_ = PRN_ERR_FAILED;
      return S_OK;
    }
    lastResult_ = PrnPrintImage(job_, &spec);
    // The height is read from the spec after the call, so a value that PrnPrintImage puts there
    // reaches the caller. It is stored whatever the result was.
    SetI4(pnActualHeight, spec.height);
    return S_OK;
  }

  HRESULT DrawBarCode(LONG nX, LONG nY, LONG nBarCodeType, BSTR bstrData, LONG nHeight, LONG nWidthNarrowBar,
                      LONG nWidthWideBar, LONG bTextVisible) override {
    if (!HasJob()) return S_OK;
    // PrnDrawBarCode takes the type by address, so it gets a local copy. If it changes the value,
    // the change ends with this call and the caller does not see it.
    int type = nBarCodeType;
    lastResult_ = PrnDrawBarCode(job_, nX, nY, &type, Text(bstrData), nHeight, nWidthNarrowBar, nWidthWideBar,
                                 Flag(bTextVisible));
    return S_OK;
  }

  HRESULT DrawLogo(LONG nX, LONG nY, LONG nScaleX, LONG nScaleY, BSTR bstrLogoID) override {
    // The HasJob test stands before the assignment, so without a job the result it recorded is not
    // overwritten.
    if (HasJob()) lastResult_ = PrnDrawLogo(job_, nX, nY, nScaleX, nScaleY, Text(bstrLogoID));
    return S_OK;
  }

  HRESULT GetCharsWidth(BSTR bstrText, LONG nLen, VARIANT* pWidth) override {
    if (!HasJob()) return S_OK;
    // Starts at 0 because the value is stored even when the call fails: if PrnGetCharsWidth leaves
    // it alone, the caller reads 0 and not a random number.
    int width = 0;
    lastResult_ = PrnGetCharsWidth(job_, Text(bstrText), nLen, &width);
    SetI4(pWidth, width);
    return S_OK;
  }

  HRESULT GetCharHeight(VARIANT* pHeight) override {
    if (!HasJob()) return S_OK;
    // As in GetCharsWidth, 0 is what the caller sees when the call sets no height.
    int height = 0;
    lastResult_ = PrnGetCharHeight(job_, &height);
    SetI4(pHeight, height);
    return S_OK;
  }

  // The number goes to the print manager unchanged; whether it is a valid orientation shows only
  // in the last result.
  HRESULT SetOrientation(LONG nOrientation) override {
    if (HasJob()) lastResult_ = PrnSetOrientation(job_, nOrientation);
    return S_OK;
  }

  HRESULT DrawRectangleFrame(LONG nX1, LONG nY1, LONG nX2, LONG nY2) override {
    if (HasJob()) lastResult_ = PrnDrawRectangleFrame(job_, nX1, nY1, nX2, nY2);
    return S_OK;
  }

  HRESULT DrawRectangle(LONG nX1, LONG nY1, LONG nX2, LONG nY2) override {
    if (HasJob()) lastResult_ = PrnDrawRectangle(job_, nX1, nY1, nX2, nY2);
    return S_OK;
  }

  HRESULT DrawLine(LONG nX1, LONG nY1, LONG nX2, LONG nY2) override {
    if (HasJob()) lastResult_ = PrnDrawLine(job_, nX1, nY1, nX2, nY2);
    return S_OK;
  }

  HRESULT NewPage() override {
    if (HasJob()) lastResult_ = PrnNewPage(job_);
    return S_OK;
  }

  // The text comes first and the position after it, in contrast to DrawLogo and DrawBarCode, which
  // begin with the position.
  HRESULT DrawChars(BSTR bstrText, LONG nX, LONG nY) override {
    if (HasJob()) lastResult_ = PrnDrawChars(job_, Text(bstrText), nX, nY);
    return S_OK;
  }

  HRESULT DrawBitmapStretch(LONG hBitmap, LONG nX1, LONG nY1, LONG nX2, LONG nY2) override {
    if (!HasJob()) return S_OK;
    // The script passes a number, not a pointer, so it has to be turned back into a bitmap first.
    // A number without a bitmap gives null, and the print call is then skipped and recorded as
    // PRN_ERR_FAILED.
    QyBitmap bitmap = BitmapFromHandle(hBitmap);
    lastResult_ = bitmap ? PrnDrawBitmapStretch(job_, bitmap, nX1, nY1, nX2, nY2) : PRN_ERR_FAILED;
    return S_OK;
  }

  HRESULT PrintInRect(BSTR bstrTextToPrint, LONG nX1, LONG nY1, LONG nWidth, LONG nHeight,
                      VARIANT* pnCalcHeight) override {
    if (!HasJob()) return S_OK;
    // Stored before printing so that a failed call leaves a definite 0. PrintImage differs: it
    // stores its height after the call, whatever the result.
    SetI4(pnCalcHeight, 0);
    PrnTextRect rect{nX1, nY1, nWidth, nHeight};
    // PrnPrintInRect reports through this pointer, but the interface has no out-parameter for it,
    // so the value is dropped here.
    const WCHAR* unprinted = nullptr;
    lastResult_ = PrnPrintInRect(job_, Text(bstrTextToPrint), &unprinted, &rect);
    // The rectangle goes in with the height allowed and is read back after the call. With nHeight
    // 200 and a call that sets the field to 60, the caller gets 60; if the call fails it keeps the
    // 0 from above.
    if (lastResult_ == PRN_OK) SetI4(pnCalcHeight, rect.height);
    return S_OK;
  }
};

} // namespace

// PressmarkX is local to this source file, so other code can create one only through this
// function.
HRESULT CreatePressmarkX(REFIID riid, void** object) { return CreateObject<PressmarkX>(riid, object); }

} // namespace pressmarkauto
