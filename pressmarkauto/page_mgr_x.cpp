/*
 * Implements the object behind IPageMgrX and the dispatch table through which clients can call it
 * by name. kMethods describes the methods, kInterface joins them to the interface id, and
 * AutomationObject uses that for IDispatch and for the interface query. A client must open a job
 * first; until then the methods here print nothing and record PRN_ERR_NOT_OPEN. They return S_OK
 * even when printing fails: the outcome goes into lastResult_, which the next call may overwrite,
 * so GetLastError has to be read straight after the call in question.
 */
#include "pressmarkauto/page_mgr_x.h"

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
using I = IPageMgrX;

// Places in the interface table count the seven IUnknown and IDispatch entries.
constexpr auto kOpenByConfig = ParamsOf<&I::OpenByConfig>();
constexpr auto kClose = ParamsOf<&I::Close>();
// The names are matched to parameters by position, so they must stay in the order in which the
// method declares them.
constexpr auto kPrintText = ParamsOf<&I::PrintText>("bstrText");
constexpr auto kPrintLine = ParamsOf<&I::PrintLine>("bstrText");
constexpr auto kPrintParagraph = ParamsOf<&I::PrintParagraph>("bstrText", "nTabSize");
constexpr auto kNewLine = ParamsOf<&I::NewLine>();
constexpr auto kNewPage = ParamsOf<&I::NewPage>();
constexpr auto kSetFont = ParamsOf<&I::SetFont>("nPointSize", "bstrFontName");
constexpr auto kSetFontOptions = ParamsOf<&I::SetFontOptions>("nItalic", "nBold", "nUnderline");
constexpr auto kWrite = ParamsOf<&I::Write>("pBytes", "nLen");
constexpr auto kDrawLogo = ParamsOf<&I::DrawLogo>("xScale", "yScale", "bstrLogoID");
constexpr auto kBarCode = ParamsOf<&I::BarCode>("nBarCodeID", "bstrData", "nHeight", "iWidthNarrowBar",
                                                "nWidthWideBar", "nTextVisible");
constexpr auto kPrintImage =
    ParamsOf<&I::PrintImage>("bstrFileName", "nWidth", "nHeight", "iBitDepthScaleMethod", "lFlags", "pnActualHeight");
constexpr auto kPrintLineJustified = ParamsOf<&I::PrintLineJustified>("bstrText", "nJustification");
constexpr auto kIsPrinterOnline = ParamsOf<&I::IsPrinterOnline>("pOnline");
constexpr auto kGetPrinterStatus = ParamsOf<&I::GetPrinterStatus>("plStatus");
constexpr auto kDrawBitmapStretch = ParamsOf<&I::DrawBitmapStretch>("hBitmap", "nWidth", "nHeight");
constexpr auto kGetPageWidth = ParamsOf<&I::GetPageWidth>("pnWidth");
constexpr auto kGetPageHeight = ParamsOf<&I::GetPageHeight>("pnHeight");
constexpr auto kIsPrinterGraphical = ParamsOf<&I::IsPrinterGraphical>("pnGraphical");
constexpr auto kSetFontEx = ParamsOf<&I::SetFontEx>("bstrTypeface", "nFontSizeType", "nFontSize", "nWidthMult",
                                                    "nHeightMult", "nBold", "nItalics", "nUnderline");
constexpr auto kSetOption = ParamsOf<&I::SetOption>("nOption", "nValue");
constexpr auto kGetLastError = ParamsOf<&I::GetLastError>("pnError");

// The second number is the method's place in the interface table and must follow the order of
// declaration in IPageMgrX. The inherited entries take places 0 to 6, so OpenByConfig is 7 and
// Close is 8. The first number is the dispatch id, which in each row is the place minus 5:
// PrintText has 4 and 9. Write is the one row that names an invoke function of its own.
const QyMethodData kMethods[] = {
    DescribeMethod<&I::OpenByConfig>("OpenByConfig", "method OpenByConfig", 2, 7, kOpenByConfig),
    DescribeMethod<&I::Close>("Close", "method Close", 3, 8, kClose),
    DescribeMethod<&I::PrintText>("PrintText", "method PrintText", 4, 9, kPrintText),
    DescribeMethod<&I::PrintLine>("PrintLine", "method PrintLine", 5, 10, kPrintLine),
    DescribeMethod<&I::PrintParagraph>("PrintParagraph", "method PrintParagraph", 6, 11, kPrintParagraph),
    DescribeMethod<&I::NewLine>("NewLine", "method NewLine", 7, 12, kNewLine),
    DescribeMethod<&I::NewPage>("NewPage", "method NewPage", 8, 13, kNewPage),
    DescribeMethod<&I::SetFont>("SetFont", "method SetFont", 9, 14, kSetFont),
    DescribeMethod<&I::SetFontOptions>("SetFontOptions", "method SetFontOptions", 10, 15, kSetFontOptions),
    DescribeMethod<&I::Write>("Write", "method Write", 11, 16, kWrite, &InvokeWrite<I>),
    DescribeMethod<&I::DrawLogo>("DrawLogo", "method DrawLogo", 12, 17, kDrawLogo),
    DescribeMethod<&I::BarCode>("BarCode", "method BarCode", 13, 18, kBarCode),
    DescribeMethod<&I::PrintImage>("PrintImage", "method PrintImage", 14, 19, kPrintImage),
    DescribeMethod<&I::PrintLineJustified>("PrintLineJustified", "method PrintLineJustified", 15, 20,
                                           kPrintLineJustified),
    DescribeMethod<&I::IsPrinterOnline>("IsPrinterOnline", "method IsPrinterOnline", 16, 21, kIsPrinterOnline),
    DescribeMethod<&I::GetPrinterStatus>("GetPrinterStatus", "method GetPrinterStatus", 17, 22, kGetPrinterStatus),
    DescribeMethod<&I::DrawBitmapStretch>("DrawBitmapStretch", "method DrawBitmapStretch", 18, 23,
                                          kDrawBitmapStretch),
    DescribeMethod<&I::GetPageWidth>("GetPageWidth", "method GetPageWidth", 19, 24, kGetPageWidth),
    DescribeMethod<&I::GetPageHeight>("GetPageHeight", "method GetPageHeight", 20, 25, kGetPageHeight),
    DescribeMethod<&I::IsPrinterGraphical>("IsPrinterGraphical", "method IsPrinterGraphical", 21, 26,
                                           kIsPrinterGraphical),
    DescribeMethod<&I::SetFontEx>("SetFontEx", "method SetFontEx", 22, 27, kSetFontEx),
    DescribeMethod<&I::SetOption>("SetOption", "method SetOption", 23, 28, kSetOption),
    DescribeMethod<&I::GetLastError>("GetLastError", "method GetLastError", 24, 29, kGetLastError),
};

// The method count is computed from kMethods, so a new row needs no change here.
constexpr QyInterfaceData kInterface = {&IID_IPageMgrX, "IPageMgrX", "IPageMgrX Interface",
                                        kTypeLibraryMajorVersion, kTypeLibraryMinorVersion, kMethods,
                                        static_cast<uint16_t>(std::size(kMethods))};

// Filled by position, so the order must be that of PrintCalls. The ten signatures all differ, so a
// function in the wrong place does not compile.
constexpr PrintCalls kCalls = {PagOpenByConfig, PagClose,          PagWrite,     PagSetFont,
                               PagSetFontEx,    PagSetFontOptions, PagSetOption, PagGetPageExtent,
                               PagGetPrintCap,  PagGetPrinterStatus};

// Adds only what the shared base lacks: opening, closing, Write, fonts, options and page size come
// from AutomationObject, which reaches the Pag* functions through kCalls. The base also owns job_
// and lastResult_.
class PageMgrX final : public AutomationObject<IPageMgrX, kInterface, kCalls> {
public:
  HRESULT PrintText(BSTR bstrText) override {
    if (HasJob()) lastResult_ = PagPrintText(job_, Text(bstrText));
    return S_OK;
  }

  HRESULT PrintLine(BSTR bstrText) override {
    if (HasJob()) lastResult_ = PagPrintLine(job_, Text(bstrText));
    return S_OK;
  }

  HRESULT PrintParagraph(BSTR bstrText, LONG nTabSize) override {
    if (!HasJob()) return S_OK;
    // Text that did not fit on the current page is not printed.
    const WCHAR* text = Text(bstrText);
    // The call needs somewhere to report a full page, and it takes the address of the text
    // pointer. Neither variable is read afterwards, so the client sees only the result code.
    int pageFull = 0;
    lastResult_ = PagPrintParagraph(job_, &text, nTabSize, &pageFull);
    return S_OK;
  }

  HRESULT NewLine() override {
    if (HasJob()) lastResult_ = PagNewLine(job_);
    return S_OK;
  }

  HRESULT NewPage() override {
    if (HasJob()) lastResult_ = PagNewPage(job_);
    return S_OK;
  }

  HRESULT DrawLogo(LONG xScale, LONG yScale, BSTR bstrLogoID) override {
    if (HasJob()) lastResult_ = PagDrawLogo(job_, xScale, yScale, Text(bstrLogoID));
    return S_OK;
  }

  HRESULT BarCode(LONG nBarCodeID, BSTR bstrData, LONG nHeight, LONG iWidthNarrowBar, LONG nWidthWideBar,
                  LONG nTextVisible) override {
    if (!HasJob()) return S_OK;
    // The print call takes the type by address as an int, so the LONG argument is first copied
    // into a local that lives through the call.
    int type = nBarCodeID;
    lastResult_ =
        PagBarCode(job_, &type, Text(bstrData), nHeight, iWidthNarrowBar, nWidthWideBar, Flag(nTextVisible));
    return S_OK;
  }

  HRESULT PrintImage(BSTR bstrFileName, LONG nWidth, LONG nHeight, LONG iBitDepthScaleMethod, LONG lFlags,
                     VARIANT* pnActualHeight) override {
    if (!HasJob()) return S_OK;
    PrnImageSpec spec;
    // The interface has no position arguments, so x and y are 0. When the name does not fit, the
    // method ends before printing and leaves pnActualHeight unwritten.
    if (!MakeImageSpec(bstrFileName, 0, 0, nWidth, nHeight, iBitDepthScaleMethod, lFlags, &spec)) {
      lastResult_ = PRN_ERR_FAILED;
      return S_OK;
    }
    lastResult_ = PagPrintImage(job_, &spec);
    // Reads the height back from the record after the call, because the print call gets the record
    // by address and can change it. If it leaves the field alone, the client gets its own nHeight
    // back. This is stored after a failed print as well.
    SetI4(pnActualHeight, spec.height);
    return S_OK;
  }

  HRESULT PrintLineJustified(BSTR bstrText, LONG nJustification) override {
    if (HasJob()) lastResult_ = PagPrintLineJustified(job_, Text(bstrText), nJustification);
    return S_OK;
  }

  HRESULT IsPrinterOnline(VARIANT* pOnline) override {
    // Stored before the job check, so the client gets 0 on every path that does not prove the
    // printer online, including the one without a job.
    SetI4(pOnline, 0);
    if (!HasJob()) return S_OK;
    // Starts at a value other than 0, so a call that succeeds without writing a status does not
    // count as online.
    int status = -1;
    lastResult_ = PagGetPrinterStatus(job_, &status);
    // Both conditions are needed: a successful query with status 4, for example, leaves the answer
    // at 0. GetPrinterStatus hands out the status number itself.
    if (lastResult_ == PRN_OK && status == 0) SetI4(pOnline, 1);
    return S_OK;
  }

  HRESULT DrawBitmapStretch(LONG hBitmap, LONG nWidth, LONG nHeight) override {
    if (!HasJob()) return S_OK;
    QyBitmap bitmap = BitmapFromHandle(hBitmap);
    // A number that names no live bitmap is recorded as PRN_ERR_FAILED without calling the print
    // manager.
    lastResult_ = bitmap ? PagDrawBitmapStretch(job_, bitmap, nWidth, nHeight) : PRN_ERR_FAILED;
    return S_OK;
  }
};

} // namespace

// PageMgrX is local to this file, so other code creates one through this function. If the query
// for riid fails, CreateObject's Release destroys the new object again.
HRESULT CreatePageMgrX(REFIID riid, void** object) { return CreateObject<PageMgrX>(riid, object); }

} // namespace pressmarkauto
