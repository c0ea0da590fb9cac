#pragma once
// What both automation classes share: reference counting, IDispatch over
// the class's dispatch table, the object state (the job handle and the
// result of the last call), and the methods that both interfaces declare
// alike, each calling the class's own print-manager function (Prn* for
// PressmarkX, Pag* for PageMgrX).
#include "drivers/common/driver_contract.h"
#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"
#include "pressmarkauto/method_arguments.h"
#include "pressmarkauto/server_lifetime.h"

#include <new>

namespace pressmarkauto {

// The print-manager functions behind the shared methods.
struct PrintCalls {
  int (*open)(PrnJob* job);
  int (*close)(PrnJob job);
  int (*write)(PrnJob job, const unsigned char* bytes, int length);
  int (*setFont)(PrnJob job, int pointSize, const WCHAR* faceName);
  int (*setFontEx)(PrnJob job, PrnFontEx* font);
  int (*setFontOptions)(PrnJob job, int italic, int bold, int underline);
  int (*setOption)(PrnJob job, int option, int value);
  int (*getPageExtent)(PrnJob job, int* width, int* height);
  int (*getPrintCap)(PrnJob job, PrnPrintCap* cap);
  int (*getPrinterStatus)(PrnJob job, int* status);
};

// Releasing an object leaves a job it still holds open.
template <typename Interface, const QyInterfaceData& Table, const PrintCalls& Calls>
class AutomationObject : public quillory::com::ComObject<AutomationObject<Interface, Table, Calls>, Interface> {
public:
  AutomationObject() { ObjectCreated(); }
  static bool Offers(REFIID riid) { return qyIsEqualGUID(riid, IID_IDispatch) || qyIsEqualGUID(riid, *Table.iid); }

  // IDispatch, from the class's dispatch table.
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t index, LCID, ITypeInfo** typeInfo) override {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return qyCreateTypeInfo(&Table, this, typeInfo);
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, uint32_t count, LCID, DISPID* dispids) override {
    if (!qyIsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return qyDispGetIDsOfNames(&Table, names, count, dispids);
  }
  HRESULT Invoke(DISPID member, REFIID riid, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, uint32_t* argError) override {
    if (!qyIsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return qyDispInvoke(&Table, static_cast<Interface*>(this), member, flags, params, result, exception, argError);
  }

  // The methods both interfaces declare alike.
  HRESULT OpenByConfig() override {
    if (job_) {
      lastResult_ = PRN_ERR_ALREADY_OPEN;
      return S_OK;
    }
    lastResult_ = Calls.open(&job_);
    return S_OK;
  }

  HRESULT Close() override {
    if (!HasJob()) return S_OK;
    lastResult_ = Calls.close(job_);
    job_ = nullptr;
    return S_OK;
  }

  HRESULT Write(LONG* pBytes, LONG nLen) override {
    if (HasJob()) lastResult_ = Calls.write(job_, reinterpret_cast<const unsigned char*>(pBytes), nLen);
    return S_OK;
  }

  HRESULT SetFont(LONG nPointSize, BSTR bstrFontName) override {
    if (HasJob()) lastResult_ = Calls.setFont(job_, nPointSize, Text(bstrFontName));
    return S_OK;
  }

  HRESULT SetFontEx(BSTR bstrTypeface, LONG nFontSizeType, LONG nFontSize, LONG nWidthMult, LONG nHeightMult,
                    LONG nBold, LONG nItalics, LONG nUnderline) override {
    if (!HasJob()) return S_OK;
    PrnFontEx font = MakeFontEx(bstrTypeface, nFontSizeType, nFontSize, nWidthMult, nHeightMult, nBold, nItalics,
                                nUnderline);
    lastResult_ = Calls.setFontEx(job_, &font);
    return S_OK;
  }

  HRESULT SetFontOptions(LONG italic, LONG bold, LONG underline) override {
    if (HasJob()) lastResult_ = Calls.setFontOptions(job_, Flag(italic), Flag(bold), Flag(underline));
    return S_OK;
  }

  HRESULT SetOption(LONG nOption, LONG nValue) override {
    if (HasJob()) lastResult_ = Calls.setOption(job_, nOption, nValue);
    return S_OK;
  }

  // PressmarkX reports dots, PageMgrX characters per line and lines per page.
  HRESULT GetPageWidth(VARIANT* pnWidth) override { return GetPageExtent(pnWidth, nullptr); }
  HRESULT GetPageHeight(VARIANT* pnHeight) override { return GetPageExtent(nullptr, pnHeight); }

  HRESULT IsPrinterGraphical(VARIANT* pnGraphical) override {
    if (!HasJob()) return S_OK;
    PrnPrintCap cap{};
    lastResult_ = Calls.getPrintCap(job_, &cap);
    SetI4(pnGraphical, lastResult_ == PRN_OK ? cap.graphical : 0);
    return S_OK;
  }

  HRESULT GetPrinterStatus(VARIANT* pStatus) override {
    SetI4(pStatus, 0);
    if (!HasJob()) return S_OK;
    int status = 0;
    lastResult_ = Calls.getPrinterStatus(job_, &status);
    if (lastResult_ == PRN_OK) SetI4(pStatus, status);
    return S_OK;
  }

  HRESULT GetLastError(VARIANT* pnError) override {
    SetI4(pnError, lastResult_);
    return S_OK;
  }

protected:
  ~AutomationObject() override { ObjectDestroyed(); }

  // The "needs a job" rule: without a job the call only sets the last result.
  bool HasJob() {
    if (job_) return true;
    lastResult_ = PRN_ERR_NOT_OPEN;
    return false;
  }

  PrnJob job_ = nullptr;
  int lastResult_ = PRN_OK;

private:
  HRESULT GetPageExtent(VARIANT* width, VARIANT* height) {
    if (!HasJob()) return S_OK;
    int w = 0, h = 0;
    lastResult_ = Calls.getPageExtent(job_, &w, &h);
    const bool ok = lastResult_ == PRN_OK;
    SetI4(width, ok ? w : 0);
    SetI4(height, ok ? h : 0);
    return S_OK;
  }
};

// Creates an object of the class and queries riid on it.
template <typename Class> HRESULT CreateObject(REFIID riid, void** object) {
  auto* created = new (std::nothrow) Class;
  if (!created) return E_OUTOFMEMORY;
  HRESULT hr = created->QueryInterface(riid, object);
  created->Release();
  return hr;
}

} // namespace pressmarkauto
