/*
 * Describes each interface twice, for C++ and for C, so that an object built in one language can
 * be called from the other. Derived interfaces start with the three IUnknown entries, by
 * inheritance in C++ and by macro in C. A client asks a server library for a class object, has its
 * IClassFactory create the instance, then moves between interfaces with QueryInterface and gives
 * each reference back with Release. The two halves must match entry for entry: one added, moved or
 * retyped in one half has to change in the other.
 */
#pragma once
// The standard interfaces of the component object model with the binary
// layout every client relies on: an object is a pointer to a table of
// function pointers whose first argument is the object itself, in the order
// declared below. C++ sees each interface as a class of pure virtual
// functions (the compiler lays its table out the same way, with single
// inheritance and no destructor in the table); C sees a struct whose only
// member, lpVtbl, points at the table.
#include "platform/com/com_types.h"
#include "platform/export.h"

// Exported constant data (a C++ declaration in an extern "C" block is
// already extern).
#ifdef __cplusplus
#define QY_COM_DATA QY_EXPORT
#else
// Without extern, C would treat each declaration below as a tentative definition, and every source
// file including this header would define its own copy.
#define QY_COM_DATA extern __attribute__((visibility("default")))
#endif

// C++ passes these by reference and C by address (&IID_IUnknown), because REFIID differs between
// the two languages.
QY_COM_DATA const IID IID_NULL;
QY_COM_DATA const IID IID_IUnknown;
QY_COM_DATA const IID IID_IDispatch;
QY_COM_DATA const IID IID_IClassFactory;
QY_COM_DATA const IID IID_ITypeInfo;

#ifdef __cplusplus

struct IUnknown {
  // On success the caller owns one more reference to the object and must release it, even when the
  // returned pointer equals the one it already had.
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  // Returns the count that is left. At 0 the object may be gone, so the pointer must not be used
  // after giving up one's own reference.
  virtual ULONG Release() = 0;
};

struct ITypeInfo;

// Takes table places 3 to 6 after IUnknown's 0 to 2, so the first method of a dual interface sits
// at place 7, byte offset 56 with 8-byte pointers.
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** typeInfo) = 0;
  // Fills dispids in the order of names: the first is the member, the rest its parameters.
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, uint32_t count, LCID lcid, DISPID* dispids) = 0;
  // The return value tells whether the dispatch worked. A failure inside the member itself comes
  // back as DISP_E_EXCEPTION, with the details in exception.
  virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, uint32_t* argError) = 0;
};

struct IClassFactory : IUnknown {
  // outer is the controlling object for aggregation and null for an ordinary instance; a class
  // that cannot be aggregated answers CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  // Nonzero adds a lock that keeps the server loaded and zero takes one away, so calls must be
  // paired.
  virtual HRESULT LockServer(int32_t lock) = 0;
};

// Entries this platform does not offer (type compilers, type libraries,
// variable descriptions) answer E_NOTIMPL; they keep their place in the table.
struct ITypeInfo : IUnknown {
  // The record belongs to the type information: hand it back with ReleaseTypeAttr on the same
  // object instead of freeing it.
  virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
  virtual HRESULT GetTypeComp(IUnknown** typeComp) = 0;
  // index counts functions from 0 and is not a dispatch ID; the ID is in the record's memid. Pair
  // each success with ReleaseFuncDesc.
  virtual HRESULT GetFuncDesc(uint32_t index, FUNCDESC** description) = 0;
  virtual HRESULT GetVarDesc(uint32_t index, void** description) = 0;
  // names[0] receives the member's own name and the parameters follow. Of the capacity slots,
  // count tells how many were filled, and the caller frees those strings.
  virtual HRESULT GetNames(MEMBERID member, BSTR* names, uint32_t capacity, uint32_t* count) = 0;
  virtual HRESULT GetRefTypeOfImplType(uint32_t index, HREFTYPE* type) = 0;
  virtual HRESULT GetImplTypeFlags(uint32_t index, int32_t* flags) = 0;
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, uint32_t count, MEMBERID* members) = 0;
  // instance must point to the interface this type information describes, since a call may go
  // through that interface's table.
  virtual HRESULT Invoke(void* instance, MEMBERID member, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, uint32_t* argError) = 0;
  // MEMBERID_NIL asks about the type itself. An out-pointer may be null when that text is not
  // wanted; the caller frees the strings it does receive.
  virtual HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* doc, uint32_t* helpContext,
                                   BSTR* helpFile) = 0;
  virtual HRESULT GetDllEntry(MEMBERID member, INVOKEKIND kind, BSTR* dll, BSTR* name, uint16_t* ordinal) = 0;
  virtual HRESULT GetRefTypeInfo(HREFTYPE type, ITypeInfo** typeInfo) = 0;
  virtual HRESULT AddressOfMember(MEMBERID member, INVOKEKIND kind, void** address) = 0;
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  virtual HRESULT GetMops(MEMBERID member, BSTR* mops) = 0;
  virtual HRESULT GetContainingTypeLib(IUnknown** typeLib, uint32_t* index) = 0;
  // The three release entries return void, unlike the HRESULT entries before them, so a caller
  // gets no failure to check.
  virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
  virtual void ReleaseFuncDesc(FUNCDESC* description) = 0;
  virtual void ReleaseVarDesc(void* description) = 0;
};

#else // C

// The table structs name these types before their bodies appear. IUnknown and IDispatch already
// have such typedefs in com_types.h.
typedef struct ITypeInfo ITypeInfo;
typedef struct IClassFactory IClassFactory;

// Must stay first in each table struct: code that holds only an IUnknown pointer calls places 0 to
// 2 whatever the real interface is.
#define QY_IUNKNOWN_METHODS(Type)                                                                                    \
  HRESULT (*QueryInterface)(Type * This, REFIID riid, void** object);                                                \
  ULONG (*AddRef)(Type * This);                                                                                      \
  ULONG (*Release)(Type * This);

// Repeats the IUnknown entries with This typed as the derived interface, so C callers need no
// cast. A C dual interface can start its table with this macro and add its own methods after it.
#define QY_IDISPATCH_METHODS(Type)                                                                                   \
  QY_IUNKNOWN_METHODS(Type)                                                                                          \
  HRESULT (*GetTypeInfoCount)(Type * This, uint32_t * count);                                                        \
  HRESULT (*GetTypeInfo)(Type * This, uint32_t index, LCID lcid, ITypeInfo * *typeInfo);                             \
  HRESULT (*GetIDsOfNames)(Type * This, REFIID riid, LPOLESTR * names, uint32_t count, LCID lcid, DISPID * dispids); \
  HRESULT (*Invoke)(Type * This, DISPID member, REFIID riid, LCID lcid, uint16_t flags, DISPPARAMS * params,         \
                    VARIANT * result, EXCEPINFO * exception, uint32_t * argError);

typedef struct IUnknownVtbl {
  QY_IUNKNOWN_METHODS(IUnknown)
} IUnknownVtbl;
// A C call names the object twice: object->lpVtbl->AddRef(object).
struct IUnknown {
  const IUnknownVtbl* lpVtbl;
};

typedef struct IDispatchVtbl {
  QY_IDISPATCH_METHODS(IDispatch)
} IDispatchVtbl;
// The table is const because objects of one class usually share it; writing to an entry would
// change the behaviour of all of them.
struct IDispatch {
  const IDispatchVtbl* lpVtbl;
};

typedef struct IClassFactoryVtbl {
  QY_IUNKNOWN_METHODS(IClassFactory)
  HRESULT (*CreateInstance)(IClassFactory* This, IUnknown* outer, REFIID riid, void** object);
  HRESULT (*LockServer)(IClassFactory* This, int32_t lock);
} IClassFactoryVtbl;
struct IClassFactory {
  const IClassFactoryVtbl* lpVtbl;
};

// 22 entries, places 0 to 21, in the order of the C++ declaration. C compares nothing with that
// declaration, so swapping two entries with like signatures would compile and call the wrong
// method.
typedef struct ITypeInfoVtbl {
  QY_IUNKNOWN_METHODS(ITypeInfo)
  HRESULT (*GetTypeAttr)(ITypeInfo* This, TYPEATTR** attributes);
  HRESULT (*GetTypeComp)(ITypeInfo* This, IUnknown** typeComp);
  HRESULT (*GetFuncDesc)(ITypeInfo* This, uint32_t index, FUNCDESC** description);
  HRESULT (*GetVarDesc)(ITypeInfo* This, uint32_t index, void** description);
  HRESULT (*GetNames)(ITypeInfo* This, MEMBERID member, BSTR* names, uint32_t capacity, uint32_t* count);
  HRESULT (*GetRefTypeOfImplType)(ITypeInfo* This, uint32_t index, HREFTYPE* type);
  HRESULT (*GetImplTypeFlags)(ITypeInfo* This, uint32_t index, int32_t* flags);
  HRESULT (*GetIDsOfNames)(ITypeInfo* This, LPOLESTR* names, uint32_t count, MEMBERID* members);
  HRESULT (*Invoke)(ITypeInfo* This, void* instance, MEMBERID member, uint16_t flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, uint32_t* argError);
  HRESULT (*GetDocumentation)(ITypeInfo* This, MEMBERID member, BSTR* name, BSTR* doc, uint32_t* helpContext,
                              BSTR* helpFile);
  HRESULT (*GetDllEntry)(ITypeInfo* This, MEMBERID member, INVOKEKIND kind, BSTR* dll, BSTR* name,
                         uint16_t* ordinal);
  HRESULT (*GetRefTypeInfo)(ITypeInfo* This, HREFTYPE type, ITypeInfo** typeInfo);
  HRESULT (*AddressOfMember)(ITypeInfo* This, MEMBERID member, INVOKEKIND kind, void** address);
  HRESULT (*CreateInstance)(ITypeInfo* This, IUnknown* outer, REFIID riid, void** object);
  HRESULT (*GetMops)(ITypeInfo* This, MEMBERID member, BSTR* mops);
  HRESULT (*GetContainingTypeLib)(ITypeInfo* This, IUnknown** typeLib, uint32_t* index);
  void (*ReleaseTypeAttr)(ITypeInfo* This, TYPEATTR* attributes);
  void (*ReleaseFuncDesc)(ITypeInfo* This, FUNCDESC* description);
  void (*ReleaseVarDesc)(ITypeInfo* This, void* description);
} ITypeInfoVtbl;
struct ITypeInfo {
  const ITypeInfoVtbl* lpVtbl;
};

#endif

// The entries an in-process server library exports.
typedef HRESULT (*PFN_DllGetClassObject)(REFCLSID clsid, REFIID riid, void** object);
// S_OK means the library may be unloaded and S_FALSE that it is still in use. Both pass SUCCEEDED,
// so compare with S_OK itself.
typedef HRESULT (*PFN_DllCanUnloadNow)(void);
typedef HRESULT (*PFN_DllRegisterServer)(void);
typedef HRESULT (*PFN_DllUnregisterServer)(void);
