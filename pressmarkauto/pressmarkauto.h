/*
 * Declares the binary contract of the server twice, as abstract classes for C++ and as structs of
 * function pointers for C. Both forms describe the same tables in memory, so a caller in either
 * language can use an object the server made. The order of the methods is part of that contract:
 * the C++ declarations, the C tables and the server's own method descriptions must change
 * together. A caller creates an object by class id or ProgID, opens a job with OpenByConfig,
 * prints, and closes it.
 */
#pragma once
// The automation server PressmarkAuto.so: two creatable classes whose dual
// interfaces mirror the print manager. PressmarkX ("PressmarkAuto.PressmarkX")
// prints at dot coordinates like the Prn* functions; PageMgrX
// ("PressmarkAuto.PageMgrX") prints lines and paragraphs like the Pag*
// functions.
//
// Every method returns S_OK; the print manager's result code of the last
// call is kept in the object and read with GetLastError. A method that needs
// an open job and finds none sets the last result to 2. Values come back in
// VARIANT out-parameters as VT_I4; an out-parameter is overwritten, not
// released, so it must not hold a value the caller still owns.
//
// Write takes a pointer to the bytes to send (declared long* as scripting
// clients see it) and their count. Through IDispatch::Invoke the bytes are a
// VT_BSTR's bytes (a byte string) or the four bytes of a VT_BYREF | VT_I4,
// and a count beyond them is refused with DISP_E_OVERFLOW. DrawBitmapStretch
// takes a bitmap's handle number (qyBitmapHandleNumber); a number that names
// no live bitmap gives the result 5.
#include "platform/com/com_interfaces.h"

#ifdef __cplusplus
// Being inline, the ids in this block have one definition across the program however many sources
// include the header, so no separate source file has to define them. Inline variables exist in C++
// only, which is why they stand in this branch.
inline constexpr GUID LIBID_PRESSMARKAUTOLib = {0x3580FD7A, 0xD35A, 0x47C2, {0x84, 0x0F, 0xA1, 0x22, 0xC1, 0xE6, 0x7D, 0xF6}};
// Names the class to create, while the IID below names the interface to ask it for; the two can't
// be swapped. DispatchClient::Create accepts this id in braces in place of the ProgID.
inline constexpr CLSID CLSID_PressmarkX = {0x95CE2B94, 0x8A17, 0x4BC2, {0xB9, 0x10, 0xC1, 0xFB, 0x30, 0xE0, 0x4A, 0xA7}};
// Stands for the exact table laid out in IPressmarkX. By the rules of COM, a published interface
// keeps its id only as long as its methods, their order and their parameters stay the same.
inline constexpr IID IID_IPressmarkX = {0x20ADE92E, 0x662D, 0x49A3, {0x82, 0x0C, 0xF6, 0x4D, 0x74, 0xA6, 0x82, 0x93}};
inline constexpr CLSID CLSID_PageMgrX = {0x45726379, 0xC007, 0x48C8, {0xAD, 0xB6, 0x32, 0xF0, 0x59, 0x71, 0xAF, 0x6E}};
inline constexpr IID IID_IPageMgrX = {0xB532FBDC, 0xEE25, 0x4E37, {0x9E, 0x4F, 0x95, 0xDE, 0xB0, 0xBE, 0x69, 0xC5}};

// The order of declaration fixes each method's place in the table. Seven entries come from
// IUnknown and IDispatch, so PrintImage is at place 7 and PrintInRect, the 25th method, at 31. The
// rows of kMethods repeat these places as plain numbers and must agree.
struct IPressmarkX : IDispatch {
  // The image is placed by two corners, and the height comes back in pnActualHeight. The
  // out-parameter stays untouched when no job is open or the arguments are refused.
  virtual HRESULT PrintImage(BSTR bstrFileName, LONG nX1, LONG nY1, LONG nX2, LONG nY2, LONG iBitDepthScaleMethod,
                             LONG lFlags, VARIANT* pnActualHeight) = 0;
  virtual HRESULT DrawBarCode(LONG nX, LONG nY, LONG nBarCodeType, BSTR bstrData, LONG nHeight, LONG nWidthNarrowBar,
                              LONG nWidthWideBar, LONG bTextVisible) = 0;
  virtual HRESULT DrawLogo(LONG nX, LONG nY, LONG nScaleX, LONG nScaleY, BSTR bstrLogoID) = 0;
  virtual HRESULT SetFontOptions(LONG bItalic, LONG bBold, LONG bUnderline) = 0;
  // The width is stored even when measuring failed, so check the last result before relying on it.
  virtual HRESULT GetCharsWidth(BSTR bstrText, LONG nLen, VARIANT* pWidth) = 0;
  virtual HRESULT GetCharHeight(VARIANT* pHeight) = 0;
  virtual HRESULT SetOrientation(LONG nOrientation) = 0;
  // The size comes before the name here, while SetFontEx begins with the typeface.
  virtual HRESULT SetFont(LONG nPointSize, BSTR bstrFontName) = 0;
  virtual HRESULT DrawRectangleFrame(LONG nX1, LONG nY1, LONG nX2, LONG nY2) = 0;
  virtual HRESULT DrawRectangle(LONG nX1, LONG nY1, LONG nX2, LONG nY2) = 0;
  virtual HRESULT DrawLine(LONG nX1, LONG nY1, LONG nX2, LONG nY2) = 0;
  virtual HRESULT NewPage() = 0;
  virtual HRESULT DrawChars(BSTR bstrText, LONG nX, LONG nY) = 0;
  // Declared before OpenByConfig although it is called after it; the order here is that of the
  // table, not of use.
  virtual HRESULT Close() = 0;
  virtual HRESULT OpenByConfig() = 0;
  virtual HRESULT GetPrinterStatus(VARIANT* pStatus) = 0;
  // The length counts bytes, not LONGs: one LONG is sent with nLen 4. The check of the count
  // described above belongs to IDispatch::Invoke, so a caller that uses the table directly must
  // make sure that pBytes has nLen readable bytes.
  virtual HRESULT Write(LONG* pBytes, LONG nLen) = 0;
  virtual HRESULT IsPrinterGraphical(VARIANT* pnGraphical) = 0;
  virtual HRESULT SetFontEx(BSTR bstrTypeface, LONG nFontSizeType, LONG nFontSize, LONG nWidthMult, LONG nHeightMult,
                            LONG nBold, LONG nItalics, LONG nUnderline) = 0;
  virtual HRESULT SetOption(LONG nOption, LONG nValue) = 0;
  // Since a failed print call also returns S_OK, this is the way to learn of it. Read it after
  // each call that matters, because the next one replaces the value.
  virtual HRESULT GetLastError(VARIANT* pnError) = 0;
  virtual HRESULT DrawBitmapStretch(LONG hBitmap, LONG nX1, LONG nY1, LONG nX2, LONG nY2) = 0;
  virtual HRESULT GetPageWidth(VARIANT* pnWidth) = 0;
  virtual HRESULT GetPageHeight(VARIANT* pnHeight) = 0;
  // Takes a corner with a width and a height, unlike DrawRectangle, which takes two corners. A box
  // from x 10 to x 110 is nX1 10 and nWidth 100 here, but nX1 10 and nX2 110 there. On failure
  // with an open job, pnCalcHeight holds 0.
  virtual HRESULT PrintInRect(BSTR bstrTextToPrint, LONG nX1, LONG nY1, LONG nWidth, LONG nHeight,
                              VARIANT* pnCalcHeight) = 0;
};

// Shares many method names with IPressmarkX but not their places: Close is at place 8 here and at
// 20 there. A pointer to one interface must never be used as the other; ask for the right one with
// QueryInterface.
struct IPageMgrX : IDispatch {
  virtual HRESULT OpenByConfig() = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT PrintText(BSTR bstrText) = 0;
  virtual HRESULT PrintLine(BSTR bstrText) = 0;
  virtual HRESULT PrintParagraph(BSTR bstrText, LONG nTabSize) = 0;
  virtual HRESULT NewLine() = 0;
  virtual HRESULT NewPage() = 0;
  virtual HRESULT SetFont(LONG nPointSize, BSTR bstrFontName) = 0;
  virtual HRESULT SetFontOptions(LONG nItalic, LONG nBold, LONG nUnderline) = 0;
  virtual HRESULT Write(LONG* pBytes, LONG nLen) = 0;
  // Takes no position, in contrast to the method of the same name in IPressmarkX.
  virtual HRESULT DrawLogo(LONG xScale, LONG yScale, BSTR bstrLogoID) = 0;
  virtual HRESULT BarCode(LONG nBarCodeID, BSTR bstrData, LONG nHeight, LONG iWidthNarrowBar, LONG nWidthWideBar,
                          LONG nTextVisible) = 0;
  // Takes a width and a height where IPressmarkX::PrintImage takes two corners, so arguments can't
  // be carried over from one to the other unchanged.
  virtual HRESULT PrintImage(BSTR bstrFileName, LONG nWidth, LONG nHeight, LONG iBitDepthScaleMethod, LONG lFlags,
                             VARIANT* pnActualHeight) = 0;
  virtual HRESULT PrintLineJustified(BSTR bstrText, LONG nJustification) = 0;
  virtual HRESULT IsPrinterOnline(VARIANT* pOnline) = 0;
  virtual HRESULT GetPrinterStatus(VARIANT* plStatus) = 0;
  // Only the size is given; the corner that IPressmarkX::DrawBitmapStretch takes has no
  // counterpart here.
  virtual HRESULT DrawBitmapStretch(LONG hBitmap, LONG nWidth, LONG nHeight) = 0;
  virtual HRESULT GetPageWidth(VARIANT* pnWidth) = 0;
  virtual HRESULT GetPageHeight(VARIANT* pnHeight) = 0;
  virtual HRESULT IsPrinterGraphical(VARIANT* pnGraphical) = 0;
  virtual HRESULT SetFontEx(BSTR bstrTypeface, LONG nFontSizeType, LONG nFontSize, LONG nWidthMult, LONG nHeightMult,
                            LONG nBold, LONG nItalics, LONG nUnderline) = 0;
  virtual HRESULT SetOption(LONG nOption, LONG nValue) = 0;
  virtual HRESULT GetLastError(VARIANT* pnError) = 0;
};

#else // C

// Declared ahead of the structs because each table's functions take a pointer to the interface,
// while the interface in turn holds a pointer to the table.
typedef struct IPressmarkX IPressmarkX;
typedef struct IPageMgrX IPageMgrX;

// Must list the same methods in the same order as the C++ IPressmarkX. The macro stands first
// because the inherited entries fill the start of the table; an entry out of order would make C
// callers run a different method without any message from the compiler.
typedef struct IPressmarkXVtbl {
  QY_IDISPATCH_METHODS(IPressmarkX)
  HRESULT (*PrintImage)(IPressmarkX* This, BSTR bstrFileName, LONG nX1, LONG nY1, LONG nX2, LONG nY2,
                        LONG iBitDepthScaleMethod, LONG lFlags, VARIANT* pnActualHeight);
  HRESULT (*DrawBarCode)(IPressmarkX* This, LONG nX, LONG nY, LONG nBarCodeType, BSTR bstrData, LONG nHeight,
                         LONG nWidthNarrowBar, LONG nWidthWideBar, LONG bTextVisible);
  HRESULT (*DrawLogo)(IPressmarkX* This, LONG nX, LONG nY, LONG nScaleX, LONG nScaleY, BSTR bstrLogoID);
  HRESULT (*SetFontOptions)(IPressmarkX* This, LONG bItalic, LONG bBold, LONG bUnderline);
  HRESULT (*GetCharsWidth)(IPressmarkX* This, BSTR bstrText, LONG nLen, VARIANT* pWidth);
  HRESULT (*GetCharHeight)(IPressmarkX* This, VARIANT* pHeight);
  HRESULT (*SetOrientation)(IPressmarkX* This, LONG nOrientation);
  HRESULT (*SetFont)(IPressmarkX* This, LONG nPointSize, BSTR bstrFontName);
  HRESULT (*DrawRectangleFrame)(IPressmarkX* This, LONG nX1, LONG nY1, LONG nX2, LONG nY2);
  HRESULT (*DrawRectangle)(IPressmarkX* This, LONG nX1, LONG nY1, LONG nX2, LONG nY2);
  HRESULT (*DrawLine)(IPressmarkX* This, LONG nX1, LONG nY1, LONG nX2, LONG nY2);
  // C has no hidden object argument, so the caller passes the object twice: p->lpVtbl->NewPage(p).
  HRESULT (*NewPage)(IPressmarkX* This);
  HRESULT (*DrawChars)(IPressmarkX* This, BSTR bstrText, LONG nX, LONG nY);
  HRESULT (*Close)(IPressmarkX* This);
  HRESULT (*OpenByConfig)(IPressmarkX* This);
  HRESULT (*GetPrinterStatus)(IPressmarkX* This, VARIANT* pStatus);
  HRESULT (*Write)(IPressmarkX* This, LONG* pBytes, LONG nLen);
  HRESULT (*IsPrinterGraphical)(IPressmarkX* This, VARIANT* pnGraphical);
  HRESULT (*SetFontEx)(IPressmarkX* This, BSTR bstrTypeface, LONG nFontSizeType, LONG nFontSize, LONG nWidthMult,
                       LONG nHeightMult, LONG nBold, LONG nItalics, LONG nUnderline);
  HRESULT (*SetOption)(IPressmarkX* This, LONG nOption, LONG nValue);
  HRESULT (*GetLastError)(IPressmarkX* This, VARIANT* pnError);
  HRESULT (*DrawBitmapStretch)(IPressmarkX* This, LONG hBitmap, LONG nX1, LONG nY1, LONG nX2, LONG nY2);
  HRESULT (*GetPageWidth)(IPressmarkX* This, VARIANT* pnWidth);
  HRESULT (*GetPageHeight)(IPressmarkX* This, VARIANT* pnHeight);
  HRESULT (*PrintInRect)(IPressmarkX* This, BSTR bstrTextToPrint, LONG nX1, LONG nY1, LONG nWidth, LONG nHeight,
                         VARIANT* pnCalcHeight);
} IPressmarkXVtbl;
// The table pointer is the only member a C caller may rely on. The object belongs to the server
// and is larger than this struct, so don't copy it or create one by hand.
struct IPressmarkX {
  const IPressmarkXVtbl* lpVtbl;
};

// Follows the C++ IPageMgrX entry by entry, from OpenByConfig at place 7 to GetLastError at place
// 29.
typedef struct IPageMgrXVtbl {
  QY_IDISPATCH_METHODS(IPageMgrX)
  HRESULT (*OpenByConfig)(IPageMgrX* This);
  HRESULT (*Close)(IPageMgrX* This);
  HRESULT (*PrintText)(IPageMgrX* This, BSTR bstrText);
  HRESULT (*PrintLine)(IPageMgrX* This, BSTR bstrText);
  HRESULT (*PrintParagraph)(IPageMgrX* This, BSTR bstrText, LONG nTabSize);
  HRESULT (*NewLine)(IPageMgrX* This);
  HRESULT (*NewPage)(IPageMgrX* This);
  HRESULT (*SetFont)(IPageMgrX* This, LONG nPointSize, BSTR bstrFontName);
  HRESULT (*SetFontOptions)(IPageMgrX* This, LONG nItalic, LONG nBold, LONG nUnderline);
  HRESULT (*Write)(IPageMgrX* This, LONG* pBytes, LONG nLen);
  HRESULT (*DrawLogo)(IPageMgrX* This, LONG xScale, LONG yScale, BSTR bstrLogoID);
  HRESULT (*BarCode)(IPageMgrX* This, LONG nBarCodeID, BSTR bstrData, LONG nHeight, LONG iWidthNarrowBar,
                     LONG nWidthWideBar, LONG nTextVisible);
  HRESULT (*PrintImage)(IPageMgrX* This, BSTR bstrFileName, LONG nWidth, LONG nHeight, LONG iBitDepthScaleMethod,
                        LONG lFlags, VARIANT* pnActualHeight);
  HRESULT (*PrintLineJustified)(IPageMgrX* This, BSTR bstrText, LONG nJustification);
  HRESULT (*IsPrinterOnline)(IPageMgrX* This, VARIANT* pOnline);
  HRESULT (*GetPrinterStatus)(IPageMgrX* This, VARIANT* plStatus);
  HRESULT (*DrawBitmapStretch)(IPageMgrX* This, LONG hBitmap, LONG nWidth, LONG nHeight);
  HRESULT (*GetPageWidth)(IPageMgrX* This, VARIANT* pnWidth);
  HRESULT (*GetPageHeight)(IPageMgrX* This, VARIANT* pnHeight);
  HRESULT (*IsPrinterGraphical)(IPageMgrX* This, VARIANT* pnGraphical);
  HRESULT (*SetFontEx)(IPageMgrX* This, BSTR bstrTypeface, LONG nFontSizeType, LONG nFontSize, LONG nWidthMult,
                       LONG nHeightMult, LONG nBold, LONG nItalics, LONG nUnderline);
  HRESULT (*SetOption)(IPageMgrX* This, LONG nOption, LONG nValue);
  HRESULT (*GetLastError)(IPageMgrX* This, VARIANT* pnError);
} IPageMgrXVtbl;
struct IPageMgrX {
  const IPageMgrXVtbl* lpVtbl;
};

#endif

// Placed after the language branches so that C and C++ callers can both use them. A ProgID is
// looked up in the registration, so the server has to be registered before a class can be created
// by these names.
#define PRESSMARKAUTO_PROGID_PRESSMARKX "PressmarkAuto.PressmarkX"
#define PRESSMARKAUTO_PROGID_PAGEMGRX "PressmarkAuto.PageMgrX"
