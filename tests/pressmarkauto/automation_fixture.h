#pragma once
// Shared set-up of the automation server's tests: a private device root
// where the server is registered, the call-log driver configured as the
// printer, and late-bound calls by name as a scripting host makes them.
#include "platform/com/com_ptr.h"
#include "pressmarkauto/pressmarkauto.h"
#include "tests/pressmarkauto/call_log_driver_state.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quillory::test {

using com::ComPtr;

// One argument of a late-bound call.
struct Arg {
  enum Kind { kInt, kText, kBytes, kOut } kind;
  int number = 0;
  std::u16string text{};
  std::string bytes{};
};
inline Arg I4(int value) { return {Arg::kInt, value}; }
inline Arg Str(std::u16string text) { return {Arg::kText, 0, std::move(text)}; }
inline Arg ByteStr(std::string bytes) { return {Arg::kBytes, 0, {}, std::move(bytes)}; }
inline Arg Out() { return {Arg::kOut}; }

struct CallResult {
  HRESULT hr = E_FAIL;
  uint32_t argError = 0xFFFFFFFF;
  std::vector<VARIANT> outs; // the out-parameters' values, in call order

  CallResult() = default;
  CallResult(const CallResult&) = delete;
  CallResult& operator=(const CallResult&) = delete;
  CallResult(CallResult&& other) noexcept : hr(other.hr), argError(other.argError), outs(std::move(other.outs)) {}
  ~CallResult();
};

// GetIDsOfNames, then Invoke with the arguments in call order.
CallResult CallByName(IDispatch* object, const std::u16string& name, const std::vector<Arg>& args);

// The last result through GetLastError's vtable entry of either class.
int LastError(IPressmarkX* object);
int LastError(IPageMgrX* object);

// The call-log driver, kept loaded, with its state reset.
class CallLogDriver {
public:
  CallLogDriver();
  bool loaded() const { return state_ != nullptr; }
  CallLogDriverState& state() { return *state_; }
  // Writes "prnt.cfg" naming this driver.
  static void Configure();

private:
  DriverLibrary library_;
  CallLogDriverState* state_ = nullptr;
};

class AutomationTest : public ::testing::Test {
protected:
  void SetUp() override;

  ComPtr<IPressmarkX> NewPressmarkX();
  ComPtr<IPageMgrX> NewPageMgrX();

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  std::unique_ptr<CallLogDriver> driver_;
};

} // namespace quillory::test
