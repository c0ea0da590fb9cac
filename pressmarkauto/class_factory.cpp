#include "pressmarkauto/class_factory.h"

#include "platform/com/guid.h"
#include "pressmarkauto/server_lifetime.h"
#include "pressmarkauto/type_library.h"

#include <atomic>
#include <new>

namespace pressmarkauto {

namespace {

class ClassFactory final : public IClassFactory {
public:
  explicit ClassFactory(const ClassInfo& info) : info_(info) { ObjectCreated(); }
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (qyIsEqualGUID(riid, IID_IUnknown) || qyIsEqualGUID(riid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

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
  ~ClassFactory() { ObjectDestroyed(); }

  const ClassInfo& info_;
  std::atomic<ULONG> references_{1};
};

} // namespace

HRESULT CreateClassFactory(const ClassInfo& info, REFIID riid, void** object) {
  auto* factory = new (std::nothrow) ClassFactory(info);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(riid, object);
  factory->Release();
  return hr;
}

} // namespace pressmarkauto
