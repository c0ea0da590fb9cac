/*
 * Manages what VARIANT values own. Clearing gives up the string or object reference and zeroes the
 * value, while copying clears the destination before giving it a string or reference of its own.
 * Types are checked before anything is released.
 */
#include "platform/com/variant.h"

#include "platform/com/bstr.h"
#include "platform/com/com_interfaces.h"

#include <cstring>

namespace {

bool IsKnownType(VARTYPE vt) {
  // A by-reference value owns nothing, so its base type does not matter.
  if (vt & VT_BYREF) return true;
  switch (vt) {
  case VT_EMPTY:
  case VT_NULL:
  case VT_I4:
  case VT_INT:
  case VT_BOOL:
  case VT_ERROR:
  case VT_BSTR:
  case VT_UNKNOWN:
  case VT_DISPATCH:
    return true;
  default:
    return false;
  }
}

} // namespace

void qyVariantInit(VARIANT* value) {
  if (value) std::memset(value, 0, sizeof *value);
}

HRESULT qyVariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  if (!IsKnownType(value->vt)) return DISP_E_BADVARTYPE;
  if (value->vt == VT_BSTR) {
    qySysFreeString(value->bstrVal);
  } else if ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && value->punkVal) {
    value->punkVal->Release();
  }
  // Zeroing drops the old pointer, so a second clear releases nothing.
  qyVariantInit(value);
  return S_OK;
}

HRESULT qyVariantCopy(VARIANT* destination, const VARIANT* source) {
  if (!destination || !source) return E_INVALIDARG;
  if (destination == source) return S_OK;
  if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
  HRESULT hr = qyVariantClear(destination);
  if (FAILED(hr)) return hr;
  VARIANT copy = *source;
  if (source->vt == VT_BSTR && source->bstrVal) {
    // Copying by byte length preserves embedded NULs and odd lengths.
    copy.bstrVal = qySysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal),
                                           qySysStringByteLen(source->bstrVal));
    // The destination was already cleared, so it stays empty.
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
    source->punkVal->AddRef();
  }
  *destination = copy;
  return S_OK;
}
