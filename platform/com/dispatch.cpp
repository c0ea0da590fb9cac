/*
 * Serves late-bound calls from a constant method table: a name is turned into a dispatch ID, and
 * the ID selects the row whose thunk makes the call. qyDispInvoke checks what is common to all
 * methods, namely ID, flags and argument count, and leaves argument types to the thunk. The
 * qyDispArgTo functions are the conversions such a thunk can use. No state is kept between calls,
 * and the pointers they give out refer to the caller's own data.
 */
#include "platform/com/dispatch.h"

#include "platform/com/bstr.h"
#include "platform/com/method_lookup.h"
#include "platform/com/variant.h"

namespace {

bool NameMatches(const OLECHAR* name, const char* ascii) {
  if (!name || !ascii) return false;
  size_t i = 0;
  for (; ascii[i]; ++i) {
    OLECHAR c = name[i];
    // Stopping at the NUL keeps the loop from reading past a name shorter than the table's, such
    // as "Draw" against "DrawChars".
    if (c == 0 || c >= 0x80) return false;
    auto lower = [](unsigned v) { return v >= 'A' && v <= 'Z' ? v - 'A' + 'a' : v; };
    if (lower(c) != lower(static_cast<unsigned char>(ascii[i]))) return false;
  }
  // The table name has ended, so the given name must end here too; otherwise "DrawCharsX" would
  // match "DrawChars".
  return name[i] == 0;
}

// Follows one VT_BYREF | VT_VARIANT to the VARIANT it points at.
const VARIANT* Referenced(const VARIANT* argument) {
  // Goes one level deep and may return null, so callers test the result and not just the argument.
  if (argument && argument->vt == (VT_BYREF | VT_VARIANT)) return argument->pvarVal;
  return argument;
}

} // namespace

namespace quillory::com {

const QyMethodData* FindMethod(const QyInterfaceData* data, DISPID member) {
  for (uint16_t i = 0; i < data->methodCount; ++i)
    if (data->methods[i].dispid == member) return &data->methods[i];
  return nullptr;
}

} // namespace quillory::com

HRESULT qyDispGetIDsOfNames(const QyInterfaceData* data, LPOLESTR* names, uint32_t count, DISPID* dispids) {
  if (!data || !names || !dispids || count == 0) return E_INVALIDARG;
  // Done before the lookup, so an unknown method leaves DISPID_UNKNOWN in every slot.
  for (uint32_t i = 0; i < count; ++i) dispids[i] = DISPID_UNKNOWN;
  const QyMethodData* method = nullptr;
  for (uint16_t i = 0; i < data->methodCount && !method; ++i)
    if (NameMatches(names[0], data->methods[i].name)) method = &data->methods[i];
  if (!method) return DISP_E_UNKNOWNNAME;
  dispids[0] = method->dispid;
  HRESULT hr = S_OK;
  // With the parameters bstrText, nX, nY, the name "ny" gets ID 2. A name that is not found does
  // not stop the loop, so the others still get their IDs.
  for (uint32_t i = 1; i < count; ++i) {
    for (uint16_t p = 0; p < method->paramCount; ++p)
      if (NameMatches(names[i], method->params[p].name)) dispids[i] = p;
    if (dispids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT qyDispInvoke(const QyInterfaceData* data, void* instance, DISPID member, uint16_t flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* exception, uint32_t* argError) {
  if (!data || !instance) return E_INVALIDARG;
  const QyMethodData* method = quillory::com::FindMethod(data, member);
  // Tests only the method bit, so METHOD | PROPERTYGET passes and PROPERTYGET alone does not.
  if (!method || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (!params) params = &none;
  if (params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
  // Thunks compute an argument's index as cArgs - 1 - i, which would wrap around if there were
  // fewer arguments than parameters.
  if (params->cArgs != method->paramCount) return DISP_E_BADPARAMCOUNT;
  if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
  if (result) qyVariantInit(result);
  HRESULT methodResult = S_OK;
  // Two results: hr tells whether the arguments could be converted, methodResult what the method
  // answered. Only the second becomes DISP_E_EXCEPTION.
  HRESULT hr = method->invoke(instance, params, argError, &methodResult);
  if (FAILED(hr)) return hr;
  if (FAILED(methodResult)) {
    if (exception) {
      *exception = EXCEPINFO{};
      exception->scode = methodResult;
    }
    return DISP_E_EXCEPTION;
  }
  // A method's other success codes, such as S_FALSE, are reported as S_OK too.
  return S_OK;
}

HRESULT qyDispArgToInt(const VARIANT* argument, int32_t* value) {
  const VARIANT* v = Referenced(argument);
  if (!v || !value) return DISP_E_TYPEMISMATCH;
  switch (v->vt) {
  case VT_I4:
  case VT_INT: *value = v->lVal; return S_OK;
  case VT_BOOL: *value = v->boolVal; return S_OK;
  case VT_BYREF | VT_I4:
  case VT_BYREF | VT_INT:
    if (!v->plVal) return DISP_E_TYPEMISMATCH;
    *value = *v->plVal;
    return S_OK;
  case VT_BYREF | VT_BOOL:
    if (!v->pboolVal) return DISP_E_TYPEMISMATCH;
    *value = *v->pboolVal;
    return S_OK;
  default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT qyDispArgToBstr(const VARIANT* argument, BSTR* value) {
  const VARIANT* v = Referenced(argument);
  if (!v || !value) return DISP_E_TYPEMISMATCH;
  // A null bstrVal is accepted and passed on, since null is a valid empty string.
  if (v->vt == VT_BSTR) {
    *value = v->bstrVal;
    return S_OK;
  }
  if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) {
    *value = *v->pbstrVal;
    return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT qyDispArgToOutVariant(VARIANT* argument, VARIANT** value) {
  if (!argument || !value) return DISP_E_TYPEMISMATCH;
  VARIANT* target = argument->vt == (VT_BYREF | VT_VARIANT) ? argument->pvarVal : argument;
  // Clearing frees what the target held, so a thunk must not use text it read earlier from that
  // same VARIANT.
  if (!target || FAILED(qyVariantClear(target))) return DISP_E_TYPEMISMATCH;
  *value = target;
  return S_OK;
}

HRESULT qyDispArgToBytes(const VARIANT* argument, const void** data, uint32_t* size) {
  const VARIANT* v = Referenced(argument);
  if (!v || !data || !size) return DISP_E_TYPEMISMATCH;
  if (v->vt == VT_BSTR) {
    *data = v->bstrVal;
    *size = qySysStringByteLen(v->bstrVal);
    return S_OK;
  }
  // Gives the integer's bytes in the machine's order, with no copy: the data is valid only as long
  // as the caller's integer.
  if (v->vt == (VT_BYREF | VT_I4) && v->plVal) {
    *data = v->plVal;
    *size = sizeof(LONG);
    return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}
