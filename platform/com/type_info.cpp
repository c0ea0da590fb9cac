// Type information over a server's dispatch table: what a scripting host
// reads to learn the methods, their parameters and which of them are
// out-parameters.
#include "platform/com/bstr.h"
#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/method_lookup.h"
#include "platform/text.h"

#include <cstdlib>
#include <new>

namespace {

// Three IUnknown entries plus four IDispatch entries; 56 bytes where pointers take 8.
constexpr uint16_t kDispatchTableBytes = 7 * sizeof(void*); // IUnknown and IDispatch entries
constexpr uint16_t TYPEFLAG_FDISPATCHABLE = 0x1000;

// Null text is treated as empty. The caller owns the returned string.
BSTR Text(const char* text) {
  std::u16string wide = quillory::FromUtf8(text ? text : "");
  return qySysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

// A FUNCDESC, its parameters and the types their pointers point at, in one
// block that ReleaseFuncDesc frees.
FUNCDESC* NewFuncDesc(const QyMethodData& method) {
  size_t n = method.paramCount;
  // Zeroed memory matters: fields not set below, and pointee slots of parameters that are not by
  // reference, stay 0. For two parameters the block holds one FUNCDESC, two ELEMDESCs, then two
  // TYPEDESCs.
  auto* block = static_cast<unsigned char*>(std::calloc(1, sizeof(FUNCDESC) + n * (sizeof(ELEMDESC) + sizeof(TYPEDESC))));
  if (!block) return nullptr;
  auto* desc = reinterpret_cast<FUNCDESC*>(block);
  auto* params = reinterpret_cast<ELEMDESC*>(block + sizeof(FUNCDESC));
  auto* pointees = reinterpret_cast<TYPEDESC*>(block + sizeof(FUNCDESC) + n * sizeof(ELEMDESC));
  desc->memid = method.dispid;
  desc->lprgelemdescParam = n ? params : nullptr;
  desc->funckind = FUNC_DISPATCH;
  desc->invkind = INVOKE_FUNC;
  desc->callconv = CC_STDCALL;
  desc->cParams = static_cast<int16_t>(n);
  // A byte offset, not an index: entry 7 becomes 56 with 8-byte pointers.
  desc->oVft = static_cast<int16_t>(method.vtableIndex * sizeof(void*));
  desc->elemdescFunc.tdesc.vt = VT_VOID;
  for (size_t i = 0; i < n; ++i) {
    const QyParamData& p = method.params[i];
    // A by-reference parameter is described as a pointer to its base type. VT_BYREF | VT_I4
    // becomes VT_PTR in the parameter, with lptdesc leading to a slot that holds VT_I4.
    if (p.vt & VT_BYREF) {
      pointees[i].vt = static_cast<VARTYPE>(p.vt & VT_TYPEMASK);
      params[i].tdesc.vt = VT_PTR;
      params[i].tdesc.lptdesc = &pointees[i];
    } else {
      params[i].tdesc.vt = p.vt;
    }
    params[i].paramdesc.wParamFlags = p.flags;
  }
  return desc;
}

// Answers ITypeInfo queries straight from one method table. The object keeps a reference on its
// owner for as long as it lives, but it only points at the table, so the table must outlive it.
// Name lookup and calls are passed to the shared dispatch functions with that same table, so
// descriptions and behaviour come from one source.
class TableTypeInfo final : public quillory::com::ComObject<TableTypeInfo, ITypeInfo> {
public:
  TableTypeInfo(const QyInterfaceData* data, IUnknown* owner) : data_(data), owner_(owner) {
    if (owner_) owner_->AddRef();
  }
  static bool Offers(REFIID riid) { return qyIsEqualGUID(riid, IID_ITypeInfo); }

  // The caller gets a separately allocated block and hands it back through ReleaseTypeAttr.
  HRESULT GetTypeAttr(TYPEATTR** attributes) override {
    if (!attributes) return E_INVALIDARG;
    auto* a = static_cast<TYPEATTR*>(std::calloc(1, sizeof(TYPEATTR)));
    if (!a) return E_OUTOFMEMORY;
    // A table without an interface id reports IID_NULL instead of failing.
    a->guid = data_->iid ? *data_->iid : IID_NULL;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->cbSizeInstance = sizeof(void*);
    a->typekind = TKIND_DISPATCH;
    a->cFuncs = data_->methodCount;
    a->cImplTypes = 1;
    // Counts the inherited entries only; it does not grow with methodCount.
    a->cbSizeVft = kDispatchTableBytes;
    a->cbAlignment = sizeof(void*);
    a->wTypeFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
    a->wMajorVerNum = data_->majorVersion;
    a->wMinorVerNum = data_->minorVersion;
    *attributes = a;
    return S_OK;
  }
  // The index is a position in the table, from 0 to methodCount - 1, not a dispatch id; the id is
  // found in the memid of the result.
  HRESULT GetFuncDesc(uint32_t index, FUNCDESC** description) override {
    if (!description) return E_INVALIDARG;
    if (index >= data_->methodCount) return TYPE_E_ELEMENTNOTFOUND;
    *description = NewFuncDesc(data_->methods[index]);
    return *description ? S_OK : E_OUTOFMEMORY;
  }
  // The first name is the method's, followed by its parameters in table order, cut to capacity.
  // With three parameters and a capacity of 2, the caller gets the method and its first parameter,
  // and count is 2. A capacity of 0 succeeds with count 0. The caller frees the strings.
  HRESULT GetNames(MEMBERID member, BSTR* names, uint32_t capacity, uint32_t* count) override {
    if (!names || !count) return E_INVALIDARG;
    const QyMethodData* method = Find(member);
    if (!method) return TYPE_E_ELEMENTNOTFOUND;
    uint32_t n = 0;
    if (capacity > 0) names[n++] = Text(method->name);
    for (uint16_t i = 0; i < method->paramCount && n < capacity; ++i) names[n++] = Text(method->params[i].name);
    *count = n;
    return S_OK;
  }
  HRESULT GetIDsOfNames(LPOLESTR* names, uint32_t count, MEMBERID* members) override {
    return qyDispGetIDsOfNames(data_, names, count, members);
  }
  HRESULT Invoke(void* instance, MEMBERID member, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, uint32_t* argError) override {
    return qyDispInvoke(data_, instance, member, flags, params, result, exception, argError);
  }
  HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* doc, uint32_t* helpContext, BSTR* helpFile) override {
    const char* nameText = data_->name;
    const char* helpText = data_->help;
    // MEMBERID_NIL asks about the interface itself, so the table's own name and help stand. The
    // lookup runs before any output is written, so an unknown member leaves the caller's variables
    // untouched.
    if (member != MEMBERID_NIL) {
      const QyMethodData* method = Find(member);
      if (!method) return TYPE_E_ELEMENTNOTFOUND;
      nameText = method->name;
      helpText = method->help;
    }
    // Each output is optional; a null pointer means the caller does not want that item.
    if (name) *name = Text(nameText);
    if (doc) *doc = Text(helpText);
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
  }
  void ReleaseTypeAttr(TYPEATTR* attributes) override { std::free(attributes); }
  // One free is enough, because parameters and pointee types lie in the same block as the
  // description. They must not be used or freed separately.
  void ReleaseFuncDesc(FUNCDESC* description) override { std::free(description); }

  // Not offered on this platform.
  HRESULT GetTypeComp(IUnknown**) override { return E_NOTIMPL; }
  // The table describes methods only, so no index names a variable.
  HRESULT GetVarDesc(uint32_t, void**) override { return TYPE_E_ELEMENTNOTFOUND; }
  HRESULT GetRefTypeOfImplType(uint32_t, HREFTYPE*) override { return E_NOTIMPL; }
  HRESULT GetImplTypeFlags(uint32_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, uint16_t*) override { return E_NOTIMPL; }
  HRESULT GetRefTypeInfo(HREFTYPE, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void**) override { return E_NOTIMPL; }
  HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT GetMops(MEMBERID, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetContainingTypeLib(IUnknown**, uint32_t*) override { return E_NOTIMPL; }
  void ReleaseVarDesc(void*) override {}

private:
  // Pairs with the AddRef in the constructor.
  ~TableTypeInfo() override {
    if (owner_) owner_->Release();
  }

  const QyMethodData* Find(MEMBERID member) const { return quillory::com::FindMethod(data_, member); }

  const QyInterfaceData* data_;
  IUnknown* owner_;
};

} // namespace

HRESULT qyCreateTypeInfo(const QyInterfaceData* data, IUnknown* owner, ITypeInfo** typeInfo) {
  if (!typeInfo) return E_POINTER;
  *typeInfo = nullptr;
  // The output is already null here, so a caller that ignores the result finds no stale pointer.
  if (!data) return E_INVALIDARG;
  *typeInfo = new (std::nothrow) TableTypeInfo(data, owner);
  return *typeInfo ? S_OK : E_OUTOFMEMORY;
}
