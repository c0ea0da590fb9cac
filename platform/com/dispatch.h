#pragma once
// Dispatch from a table: an automation server describes each dual interface
// once (its methods with their dispatch IDs, places in the interface table,
// parameters and help strings) and gets from it name lookup, late-bound
// calls and the type information a scripting host reads.
#include "platform/com/com_interfaces.h"
#include "platform/export.h"

// Calls one method on `instance` (the interface pointer) with the
// arguments in params, whose count the caller has checked. It converts each
// argument or fails with a DISP_E_* code, setting *argError (when given) to
// the index of the argument in params->rgvarg. Once the arguments are
// converted it calls the method, stores the method's own result in
// *methodResult and returns S_OK.
typedef HRESULT (*QyInvokeThunk)(void* instance, DISPPARAMS* params, uint32_t* argError, HRESULT* methodResult);

typedef struct QyParamData {
  const char* name;
  VARTYPE vt;        // VT_I4, VT_BSTR, or VT_BYREF | VT_VARIANT / VT_I4 for a pointer
  uint16_t flags;    // PARAMFLAG_FIN, PARAMFLAG_FOUT
} QyParamData;

typedef struct QyMethodData {
  const char* name;
  const char* help;
  DISPID dispid;
  uint16_t vtableIndex; // place in the interface table, counting the IUnknown entries
  const QyParamData* params;
  uint16_t paramCount;
  QyInvokeThunk invoke;
} QyMethodData;

typedef struct QyInterfaceData {
  const IID* iid;
  const char* name;
  const char* help;
  uint16_t majorVersion;
  uint16_t minorVersion;
  const QyMethodData* methods;
  uint16_t methodCount;
} QyInterfaceData;

// Names to dispatch IDs, without regard to case: names[0] is a method,
// the others its parameters (their IDs are their positions). S_OK, or
// DISP_E_UNKNOWNNAME with DISPID_UNKNOWN for each name not found.
QY_EXPORT HRESULT qyDispGetIDsOfNames(const QyInterfaceData* data, LPOLESTR* names, uint32_t count, DISPID* dispids);

// A late-bound call: DISP_E_MEMBERNOTFOUND for an unknown ID or a property
// access, DISP_E_NONAMEDARGS for named arguments, DISP_E_BADPARAMCOUNT for
// the wrong number of arguments, then what the method's thunk answers. A
// method that fails gives DISP_E_EXCEPTION with its code in the exception
// record. The result VARIANT, if given, is left empty.
QY_EXPORT HRESULT qyDispInvoke(const QyInterfaceData* data, void* instance, DISPID member, uint16_t flags,
                               DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, uint32_t* argError);

// Type information over the table (which must outlive it). `owner` is kept
// referenced while the type information lives, so the server that owns the
// table stays loaded.
QY_EXPORT HRESULT qyCreateTypeInfo(const QyInterfaceData* data, IUnknown* owner, ITypeInfo** typeInfo);

// Converting one argument for a method, as the thunks do. Each fails with
// DISP_E_TYPEMISMATCH. A VT_BYREF argument is read through its pointer.
// Integers: VT_I4, VT_INT or VT_BOOL (true is -1).
QY_EXPORT HRESULT qyDispArgToInt(const VARIANT* argument, int32_t* value);
// Text: VT_BSTR; the BSTR stays the caller's.
QY_EXPORT HRESULT qyDispArgToBstr(const VARIANT* argument, BSTR* value);
// An out-parameter: a VT_BYREF | VT_VARIANT argument gives the VARIANT it
// points at, any other the argument itself; either is cleared first.
QY_EXPORT HRESULT qyDispArgToOutVariant(VARIANT* argument, VARIANT** value);
// A buffer of bytes: the bytes of a VT_BSTR (a text or a byte string), or
// the four bytes of the integer a VT_BYREF | VT_I4 points at.
QY_EXPORT HRESULT qyDispArgToBytes(const VARIANT* argument, const void** data, uint32_t* size);
