#pragma once
// A late-bound client of an automation object, as a scripting host is: it
// creates the object by ProgID, reads its type information to learn each
// method's parameters, and calls methods by name through
// IDispatch::GetIDsOfNames and IDispatch::Invoke.
#include "platform/com/com_ptr.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pressmarkauto::python {

struct MemberInfo {
  DISPID dispid = DISPID_UNKNOWN;
  std::string name;
  bool described = false;   // the type information told its parameters
  std::vector<bool> isOut;  // one entry per parameter: an out-parameter
};

struct Failure {
  HRESULT hr = S_OK;
  int argument = -1; // the argument at fault, counted from 0 in call order
  std::string text;
};

// VARIANTs that are cleared together when the array goes.
class VariantArray {
public:
  explicit VariantArray(size_t count) : values_(count) {
    for (auto& v : values_) qyVariantInit(&v);
  }
  VariantArray(const VariantArray&) = delete;
  VariantArray& operator=(const VariantArray&) = delete;
  ~VariantArray() {
    for (auto& v : values_) qyVariantClear(&v);
  }
  VARIANT& operator[](size_t i) { return values_[i]; }
  size_t size() const { return values_.size(); }
  VARIANT* data() { return values_.data(); }

private:
  std::vector<VARIANT> values_;
};

class DispatchClient {
public:
  // `name` is a ProgID or a class identifier in braces.
  static std::shared_ptr<DispatchClient> Create(const std::string& name, Failure* failure);

  const std::string& name() const { return name_; }
  std::optional<MemberInfo> Find(const std::string& member) const;
  std::vector<std::string> MemberNames() const;

  // Calls the method with `arguments` in call order (they are taken over).
  // When they are exactly its in-parameters, a slot is added for each
  // out-parameter and the values come back in *outputs; otherwise the
  // arguments go as given and *outputs is empty.
  bool Call(const MemberInfo& member, VariantArray& arguments, std::unique_ptr<VariantArray>* outputs,
            Failure* failure) const;

private:
  std::string name_;
  quillory::com::ComPtr<IDispatch> dispatch_;
  std::map<DISPID, MemberInfo> members_;
};

} // namespace pressmarkauto::python
