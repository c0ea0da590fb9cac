#pragma once
// What both automation classes share: reference counting, IDispatch over
// the class's dispatch table, and the object state (the job handle and the
// result of the last call).
#include "drivers/common/driver_contract.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "pressmarkauto/server_lifetime.h"

#include <atomic>

namespace pressmarkauto {

template <typename Interface, const QyInterfaceData& Table> class AutomationObject : public Interface {
public:
  AutomationObject() { ObjectCreated(); }
  AutomationObject(const AutomationObject&) = delete;
  AutomationObject& operator=(const AutomationObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (qyIsEqualGUID(riid, IID_IUnknown) || qyIsEqualGUID(riid, IID_IDispatch) || qyIsEqualGUID(riid, *Table.iid)) {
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
    // Releasing the object leaves a job it still holds open.
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t index, LCID, ITypeInfo** typeInfo) override {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return qyCreateTypeInfo(&Table, this, typeInfo);
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, uint32_t count, LCID, DISPID* dispids) override {
    if (!qyIsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return qyDispGetIDsOfNames(&Table, names, count, dispids);
  }
  HRESULT Invoke(DISPID member, REFIID riid, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, uint32_t* argError) override {
    if (!qyIsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return qyDispInvoke(&Table, static_cast<Interface*>(this), member, flags, params, result, exception, argError);
  }

protected:
  virtual ~AutomationObject() { ObjectDestroyed(); }

  // The "needs a job" rule: without a job the call only sets the last result.
  bool HasJob() {
    if (job_) return true;
    lastResult_ = PRN_ERR_NOT_OPEN;
    return false;
  }

  PrnJob job_ = nullptr;
  int lastResult_ = PRN_OK;

private:
  std::atomic<ULONG> references_{1};
};

} // namespace pressmarkauto
