/*
 * Makes late-bound calls on automation objects and prepares the server and driver they run
 * against. SetUp registers the server first, then loads the driver and writes the configuration
 * naming it; creating objects by class id relies on that registration. CallByName packs its
 * arguments into variants, and the out-values pass to the CallResult, whose destructor clears
 * them.
 */
#include "tests/pressmarkauto/automation_fixture.h"

#include "platform/com/object_creation.h"
#include "platform/com/variant.h"

namespace quillory::test {

CallResult::~CallResult() {
  for (auto& v : outs) qyVariantClear(&v);
}

CallResult CallByName(IDispatch* object, const std::u16string& name, const std::vector<Arg>& args) {
  CallResult result;
  std::u16string copy = name;
  LPOLESTR names[] = {copy.data()};
  DISPID dispid = DISPID_UNKNOWN;
  result.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
  if (FAILED(result.hr)) return result;

  size_t outCount = 0;
  for (const auto& a : args) outCount += a.kind == Arg::kOut;
  // Sized once, before the loop below stores pointers to its elements; growing it later would
  // leave those pointers dangling.
  result.outs.resize(outCount);
  for (auto& v : result.outs) qyVariantInit(&v);

  // rgvarg holds the arguments last one first.
  std::vector<VARIANT> slots(args.size());
  size_t i = args.size(), out = 0;
  for (const auto& a : args) {
    // Filling from the back turns call order into rgvarg order: of three arguments the first lands
    // in slot 2.
    VARIANT& slot = slots[--i];
    qyVariantInit(&slot);
    switch (a.kind) {
    case Arg::kInt: slot.vt = VT_I4; slot.lVal = a.number; break;
    case Arg::kText:
      slot.vt = VT_BSTR;
      slot.bstrVal = qySysAllocStringLen(a.text.data(), static_cast<uint32_t>(a.text.size()));
      break;
    case Arg::kBytes:
      slot.vt = VT_BSTR;
      slot.bstrVal = qySysAllocStringByteLen(a.bytes.data(), static_cast<uint32_t>(a.bytes.size()));
      break;
    case Arg::kOut:
      slot.vt = VT_BYREF | VT_VARIANT;
      slot.pvarVal = &result.outs[out++];
      break;
    }
  }
  DISPPARAMS params{slots.data(), nullptr, static_cast<uint32_t>(slots.size()), 0};
  result.hr = object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                             &result.argError);
  // Frees the strings allocated for the call. By-reference slots own nothing, so the out-values
  // stay in the result.
  for (auto& slot : slots) qyVariantClear(&slot);
  return result;
}

template <typename T> int LastErrorOf(T* object) {
  com::Variant error;
  object->GetLastError(error.get());
  // A failed check does not stop the function, so the value is returned whatever its type.
  EXPECT_EQ(error->vt, VT_I4);
  return error->lVal;
}
int LastError(IPressmarkX* object) { return LastErrorOf(object); }
int LastError(IPageMgrX* object) { return LastErrorOf(object); }

CallLogDriver::CallLogDriver() : library_("call-log-driver") {
  auto get = library_.Entry<PFN_GetCallLogDriverState>("GetCallLogDriverState");
  if (get) state_ = get();
  // The state is a global inside the driver library, so answers and calls of an earlier test could
  // otherwise carry over.
  if (state_) state_->Reset();
}

void CallLogDriver::Configure() { WriteTestConfig({.driver = u"call-log-driver.dll", .portType = 4}); }

void AutomationTest::SetUp() {
  DriverLibrary server("PressmarkAuto");
  auto registerServer = server.Entry<PFN_DllRegisterServer>("DllRegisterServer");
  ASSERT_NE(registerServer, nullptr) << "PressmarkAuto.so is not built beside the platform libraries";
  ASSERT_EQ(registerServer(), S_OK);
  driver_ = std::make_unique<CallLogDriver>();
  ASSERT_TRUE(driver_->loaded());
  CallLogDriver::Configure();
}

ComPtr<IPressmarkX> AutomationTest::NewPressmarkX() {
  ComPtr<IPressmarkX> object;
  EXPECT_EQ(qyCoCreateInstance(CLSID_PressmarkX, nullptr, IID_IPressmarkX, object.put_void()), S_OK);
  return object;
}

ComPtr<IPageMgrX> AutomationTest::NewPageMgrX() {
  ComPtr<IPageMgrX> object;
  EXPECT_EQ(qyCoCreateInstance(CLSID_PageMgrX, nullptr, IID_IPageMgrX, object.put_void()), S_OK);
  return object;
}

} // namespace quillory::test
