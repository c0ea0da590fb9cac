// The entries every in-process server exports: the class objects and
// whether the server may be unloaded.
#include "platform/com/guid.h"
#include "platform/export.h"
#include "pressmarkauto/class_factory.h"
#include "pressmarkauto/server_lifetime.h"
#include "pressmarkauto/type_library.h"

QY_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const auto& info : pressmarkauto::kClasses)
    if (qyIsEqualGUID(clsid, *info.clsid)) return pressmarkauto::CreateClassFactory(info, riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

QY_EXPORT HRESULT DllCanUnloadNow(void) { return pressmarkauto::CanUnloadNow() ? S_OK : S_FALSE; }
