/*
 * Makes COM class factories, each bound to one ClassInfo whose create function serves its
 * CreateInstance calls, and reports each factory's creation and destruction to the server's
 * lifetime functions.
 */
#include "pressmarkauto/class_factory.h"

#include "platform/com/com_object.h"
#include "pressmarkauto/server_lifetime.h"
#include "pressmarkauto/type_library.h"

#include <new>

namespace pressmarkauto {

namespace {

class ClassFactory final : public quillory::com::ComObject<ClassFactory, IClassFactory> {
public:
  explicit ClassFactory(const ClassInfo& info) : info_(info) { ObjectCreated(); }
  static bool Offers(REFIID riid) { return qyIsEqualGUID(riid, IID_IClassFactory); }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return info_.create(riid, object);
  }
  HRESULT LockServer(int32_t lock) override {
    pressmarkauto::LockServer(lock != 0);
    return S_OK;
  }

private:
  ~ClassFactory() override { ObjectDestroyed(); }

  // Kept by reference, so the ClassInfo must outlive the factory.
  const ClassInfo& info_;
};

} // namespace

HRESULT CreateClassFactory(const ClassInfo& info, REFIID riid, void** object) {
  auto* factory = new (std::nothrow) ClassFactory(info);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(riid, object);
  // Gives up the creation reference: after a failed query this frees the factory, otherwise the
  // caller's reference keeps it.
  factory->Release();
  return hr;
}

} // namespace pressmarkauto
