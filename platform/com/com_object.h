#pragma once
// The IUnknown part of an object that offers one interface (and the
// interfaces it derives from): a thread-safe reference count and
// QueryInterface. Derived::Offers(riid) names the interfaces besides
// IUnknown. An object starts with one reference, its creator's.
#include "platform/com/com_interfaces.h"
#include "platform/com/guid.h"

#include <atomic>

namespace quillory::com {

template <typename Derived, typename Interface> class ComObject : public Interface {
public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (qyIsEqualGUID(riid, IID_IUnknown) || Derived::Offers(riid)) {
      *object = static_cast<Interface*>(this);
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

protected:
  // After the interface's own entries in the table, where clients never look.
  virtual ~ComObject() = default;

private:
  std::atomic<ULONG> references_{1};
};

} // namespace quillory::com
