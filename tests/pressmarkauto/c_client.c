/* A client written in C: it reaches the objects through the C view of
   their interface tables (lpVtbl), which must lie exactly where the C++
   view puts them. */
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "pressmarkauto/pressmarkauto.h"

#include "tests/pressmarkauto/c_client.h"

int CPrintThroughTable(IPressmarkX* printer, IPageMgrX* pages, int* lastErrors) {
  VARIANT value;
  BSTR text = qySysAllocString(u"C");
  qyVariantInit(&value);
  printer->lpVtbl->OpenByConfig(printer);
  printer->lpVtbl->DrawLine(printer, 1, 2, 3, 4);
  printer->lpVtbl->DrawChars(printer, text, 5, 6);
  printer->lpVtbl->GetPageHeight(printer, &value);
  printer->lpVtbl->GetLastError(printer, &value);
  lastErrors[0] = value.vt == VT_I4 ? value.lVal : -1;
  printer->lpVtbl->Close(printer);
  pages->lpVtbl->GetLastError(pages, &value);
  lastErrors[1] = value.vt == VT_I4 ? value.lVal : -1;
  pages->lpVtbl->Close(pages);
  pages->lpVtbl->GetLastError(pages, &value);
  lastErrors[2] = value.vt == VT_I4 ? value.lVal : -1;
  qySysFreeString(text);
  return 0;
}

HRESULT CInvokeByName(IDispatch* object, const OLECHAR* name, int x, int y) {
  DISPID id = 0;
  LPOLESTR names[1];
  VARIANT args[4];
  DISPPARAMS params;
  HRESULT hr;
  int i;
  names[0] = (LPOLESTR)name;
  hr = object->lpVtbl->GetIDsOfNames(object, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  for (i = 0; i < 4; ++i) qyVariantInit(&args[i]);
  /* DrawLine(x, y, x + 10, y + 10), the arguments last one first. */
  args[3].vt = VT_I4;
  args[3].lVal = x;
  args[2].vt = VT_I4;
  args[2].lVal = y;
  args[1].vt = VT_I4;
  args[1].lVal = x + 10;
  args[0].vt = VT_I4;
  args[0].lVal = y + 10;
  params.rgvarg = args;
  params.rgdispidNamedArgs = 0;
  params.cArgs = 4;
  params.cNamedArgs = 0;
  return object->lpVtbl->Invoke(object, id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, 0, 0, 0);
}

ULONG CReferenceCount(IUnknown* object) {
  object->lpVtbl->AddRef(object);
  return object->lpVtbl->Release(object);
}
