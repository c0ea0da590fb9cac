/*
 * Fixes the size and field order of the data that passes between clients and servers, in a form
 * both C and C++ can read. A late-bound call packs its arguments as VARIANTs into a DISPPARAMS,
 * and gets back an HRESULT, a result VARIANT and, on failure, an EXCEPINFO. TYPEATTR and FUNCDESC
 * describe the same methods to a host that wants to inspect them. Compiled clients depend on these
 * offsets, so fields cannot be reordered, resized or inserted; the assertions at the end catch
 * some such changes in C++ builds.
 */
#pragma once
// The value types of the component object model as binary clients expect
// them: GUIDs, HRESULT codes, BSTR strings, VARIANT values, the dispatch
// parameter block and the records of type information. Layouts are those of
// a 64-bit client (VARIANT is 24 bytes, BSTR a pointer to UTF-16 text with
// its byte length stored just before it).
#include "platform/types.h"

#include <stddef.h>
#include <stdint.h>

// Fixed-width types stand in for long, which is 4 bytes on some 64-bit platforms and 8 on others.
typedef int32_t HRESULT;
typedef int32_t SCODE;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint32_t LCID;
typedef int32_t DISPID;
typedef int32_t MEMBERID;
typedef uint16_t VARTYPE;
// Two bytes wide, unlike C++ bool, with -1 for true. Test for nonzero or use VARIANT_TRUE, because
// storing 1 gives a value that differs from VARIANT_TRUE.
typedef int16_t VARIANT_BOOL;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
// The same C type as LPOLESTR, so the compiler accepts a plain string where a BSTR is meant. Such
// a string has no length in front of it and must not reach the BSTR functions.
typedef OLECHAR* BSTR;

// Codes from 0x80000000 up do not fit a positive int32_t. The casts keep the bit pattern and make
// them negative, which is what SUCCEEDED and FAILED test.
#define QY_HRESULT(x) ((HRESULT)(uint32_t)(x))
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Result codes.
#define S_OK QY_HRESULT(0x00000000)
// A success code with a value other than 0: SUCCEEDED accepts it, while a comparison with S_OK
// does not.
#define S_FALSE QY_HRESULT(0x00000001)
#define E_NOTIMPL QY_HRESULT(0x80004001)
#define E_NOINTERFACE QY_HRESULT(0x80004002)
#define E_POINTER QY_HRESULT(0x80004003)
#define E_FAIL QY_HRESULT(0x80004005)
#define E_UNEXPECTED QY_HRESULT(0x8000FFFF)
#define E_ACCESSDENIED QY_HRESULT(0x80070005)
#define E_OUTOFMEMORY QY_HRESULT(0x8007000E)
#define E_INVALIDARG QY_HRESULT(0x80070057)
#define CLASS_E_NOAGGREGATION QY_HRESULT(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE QY_HRESULT(0x80040111)
#define REGDB_E_READREGDB QY_HRESULT(0x80040150)
#define REGDB_E_WRITEREGDB QY_HRESULT(0x80040151)
#define REGDB_E_KEYMISSING QY_HRESULT(0x80040152)
#define REGDB_E_CLASSNOTREG QY_HRESULT(0x80040154)
#define CO_E_CLASSSTRING QY_HRESULT(0x800401F3)
#define CO_E_DLLNOTFOUND QY_HRESULT(0x800401F8)
#define CO_E_ERRORINDLL QY_HRESULT(0x800401F9)
#define TYPE_E_ELEMENTNOTFOUND QY_HRESULT(0x8002802B)
#define DISP_E_UNKNOWNINTERFACE QY_HRESULT(0x80020001)
#define DISP_E_MEMBERNOTFOUND QY_HRESULT(0x80020003)
#define DISP_E_PARAMNOTFOUND QY_HRESULT(0x80020004)
#define DISP_E_TYPEMISMATCH QY_HRESULT(0x80020005)
#define DISP_E_UNKNOWNNAME QY_HRESULT(0x80020006)
#define DISP_E_NONAMEDARGS QY_HRESULT(0x80020007)
#define DISP_E_BADVARTYPE QY_HRESULT(0x80020008)
// The member was reached and failed by itself; its own code travels in EXCEPINFO.scode.
#define DISP_E_EXCEPTION QY_HRESULT(0x80020009)
#define DISP_E_OVERFLOW QY_HRESULT(0x8002000A)
#define DISP_E_BADINDEX QY_HRESULT(0x8002000B)
#define DISP_E_BADPARAMCOUNT QY_HRESULT(0x8002000E)
#define DISP_E_PARAMNOTOPTIONAL QY_HRESULT(0x8002000F)

typedef struct GUID {
  // The first three fields are numbers in the machine's byte order and Data4 is plain bytes, so on
  // a little-endian machine the memory does not read in the order of the printed form.
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

#ifdef __cplusplus
// A reference and a pointer are passed alike in the usual binary interfaces, which lets C and C++
// share one function table.
#define REFGUID const GUID&
#define REFIID const IID&
#define REFCLSID const CLSID&
#else
#define REFGUID const GUID*
#define REFIID const IID*
#define REFCLSID const CLSID*
#endif

// VARIANT types.
enum {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_INT = 22,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  // A flag added to a base type: a pointer to a BSTR is 0x4000 | 8 = 0x4008, and masking that with
  // VT_TYPEMASK gives 8 again.
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF
};

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#ifdef __cplusplus
struct IUnknown;
struct IDispatch;
#else
typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;
#endif

typedef struct VARIANT VARIANT;
struct VARIANT {
  // Says which union member is valid. Set it together with the value, since clearing a VARIANT
  // goes by vt to decide what to free or release.
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  // Starts at offset 8, after four 2-byte fields. The two pointers of record make it 16 bytes,
  // which brings the whole to 24.
  union {
    int64_t llVal;
    LONG lVal;
    int32_t intVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    LONG* plVal;
    int32_t* pintVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } record;
  };
};
typedef VARIANT VARIANTARG;

// Arguments of IDispatch::Invoke: rgvarg holds them last one first.
typedef struct DISPPARAMS {
  // With three arguments the first is rgvarg[2] and the last rgvarg[0]; in general argument i is
  // at cArgs - 1 - i.
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  uint32_t cArgs;
  // Part of cArgs, not an addition to it: named arguments come first in rgvarg, with their IDs in
  // rgdispidNamedArgs.
  uint32_t cNamedArgs;
} DISPPARAMS;

typedef struct EXCEPINFO {
  uint16_t wCode;
  uint16_t wReserved;
  // The caller that receives the record frees its three strings.
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  uint32_t dwHelpContext;
  void* pvReserved;
  // When not null, the caller runs this to have the strings filled in before reading them.
  HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO*);
  SCODE scode;
} EXCEPINFO;

// Bits, so a caller may combine them: a script host can send METHOD | PROPERTYGET (0x3) when its
// syntax does not tell the two apart. INVOKEKIND uses the same values.
enum {
  DISPATCH_METHOD = 0x1,
  DISPATCH_PROPERTYGET = 0x2,
  DISPATCH_PROPERTYPUT = 0x4,
  DISPATCH_PROPERTYPUTREF = 0x8
};

#define DISPID_UNKNOWN ((DISPID)-1)
#define MEMBERID_NIL ((MEMBERID)-1)
#define LOCALE_USER_DEFAULT ((LCID)0x0400)

// Type information records (what ITypeInfo hands out).
typedef uint32_t HREFTYPE;

typedef struct TYPEDESC {
  union {
    struct TYPEDESC* lptdesc; // VT_PTR: what it points to
    void* lpadesc;
    HREFTYPE hreftype;
  };
  // Selects the union member: lptdesc for VT_PTR, while a simple type such as VT_I4 uses none of
  // them.
  VARTYPE vt;
} TYPEDESC;

typedef struct PARAMDESC {
  void* pparamdescex;
  uint16_t wParamFlags;
} PARAMDESC;

enum {
  PARAMFLAG_NONE = 0,
  PARAMFLAG_FIN = 0x1,
  PARAMFLAG_FOUT = 0x2,
  PARAMFLAG_FRETVAL = 0x8,
  PARAMFLAG_FOPT = 0x10
};

typedef struct IDLDESC {
  uintptr_t dwReserved;
  uint16_t wIDLFlags;
} IDLDESC;

typedef struct ELEMDESC {
  TYPEDESC tdesc;
  union {
    IDLDESC idldesc;
    PARAMDESC paramdesc;
  };
} ELEMDESC;

typedef enum TYPEKIND {
  TKIND_ENUM = 0,
  TKIND_RECORD,
  TKIND_MODULE,
  TKIND_INTERFACE,
  TKIND_DISPATCH,
  TKIND_COCLASS,
  TKIND_ALIAS,
  TKIND_UNION,
  TKIND_MAX
} TYPEKIND;

enum { TYPEFLAG_FDUAL = 0x40, TYPEFLAG_FNONEXTENSIBLE = 0x80, TYPEFLAG_FOLEAUTOMATION = 0x100 };

typedef struct TYPEATTR {
  GUID guid;
  LCID lcid;
  uint32_t dwReserved;
  MEMBERID memidConstructor;
  MEMBERID memidDestructor;
  LPOLESTR lpstrSchema;
  uint32_t cbSizeInstance;
  TYPEKIND typekind;
  // Upper bound for the index given to GetFuncDesc: valid values run from 0 to cFuncs - 1.
  uint16_t cFuncs;
  uint16_t cVars;
  uint16_t cImplTypes;
  uint16_t cbSizeVft;
  uint16_t cbAlignment;
  uint16_t wTypeFlags;
  uint16_t wMajorVerNum;
  uint16_t wMinorVerNum;
  TYPEDESC tdescAlias;
  IDLDESC idldescType;
} TYPEATTR;

typedef enum FUNCKIND { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH } FUNCKIND;
typedef enum INVOKEKIND {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
  INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;
typedef enum CALLCONV { CC_FASTCALL = 0, CC_CDECL = 1, CC_STDCALL = 4 } CALLCONV;

typedef struct FUNCDESC {
  MEMBERID memid;
  SCODE* lprgscode;
  // Array of cParams entries in declaration order, the reverse of rgvarg. The return type is
  // apart, in elemdescFunc.
  ELEMDESC* lprgelemdescParam;
  FUNCKIND funckind;
  INVOKEKIND invkind;
  CALLCONV callconv;
  int16_t cParams;
  int16_t cParamsOpt;
  // Place times pointer size: place 7 gives 56.
  int16_t oVft; // byte offset of the method in the interface's table
  int16_t cScodes;
  ELEMDESC elemdescFunc;
  uint16_t wFuncFlags;
} FUNCDESC;

#ifdef __cplusplus
static_assert(sizeof(GUID) == 16, "GUID layout");
static_assert(sizeof(VARIANT) == 24, "VARIANT layout");
static_assert(offsetof(VARIANT, lVal) == 8, "VARIANT layout");
static_assert(sizeof(DISPPARAMS) == 24, "DISPPARAMS layout");
static_assert(sizeof(ELEMDESC) == 32, "ELEMDESC layout");
// 4 bytes of memid, 4 of padding, two 8-byte pointers and three 4-byte enums add up to 36.
static_assert(offsetof(FUNCDESC, cParams) == 36, "FUNCDESC layout");
#endif
