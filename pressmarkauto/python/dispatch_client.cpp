/*
 * Drives an automation object by method name alone, turning every failure into a message a script
 * can show. Create resolves the class, makes the object and reads its type information once into a
 * map keyed by dispatch id. Find then turns a name into a MemberInfo, and Call uses that to lay
 * out the arguments, add the out-parameters and run Invoke. An object without type information
 * still works, but its callers must pass all parameters themselves.
 */
#include "pressmarkauto/python/dispatch_client.h"

#include "platform/com/com_error.h"
#include "platform/com/guid.h"
#include "platform/com/object_creation.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace pressmarkauto::python {

namespace {

using quillory::com::Bstr;
using quillory::com::ComPtr;

std::string Describe(HRESULT hr) {
  char text[256];
  return qyDescribeHResult(hr, text, sizeof text) < 0 ? std::string("failure") : std::string(text);
}

std::string RuntimeReason() {
  char text[2048];
  return qyGetComErrorText(text, sizeof text) > 0 ? std::string(text) : std::string();
}

// A name as a message quotes it: cut short when it is longer than a name
// can sensibly be.
std::string Quoted(const std::string& name) {
  constexpr size_t kLongest = 120;
  return "\"" + (name.size() <= kLongest ? name : name.substr(0, kLongest) + "...") + "\"";
}

// Joins the runtime's own reason, when there is one, with the words for the code, as in: cannot
// create "Name": reason (description). Without a reason only the part in brackets follows the
// colon.
Failure MakeFailure(HRESULT hr, const std::string& what) {
  std::string reason = RuntimeReason();
  return {hr, -1, what + ": " + (reason.empty() ? "" : reason + " ") + "(" + Describe(hr) + ")"};
}

// The methods and their parameters as the object's type information tells.
std::map<DISPID, MemberInfo> ReadMembers(IDispatch* dispatch) {
  std::map<DISPID, MemberInfo> members;
  uint32_t count = 0;
  ComPtr<ITypeInfo> info;
  // Any failure gives an empty map and no error, since type information is optional; Find then
  // returns members marked as not described.
  if (FAILED(dispatch->GetTypeInfoCount(&count)) || count == 0 ||
      FAILED(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put())) || !info)
    return members;
  TYPEATTR* attributes = nullptr;
  if (FAILED(info->GetTypeAttr(&attributes)) || !attributes) return members;
  for (uint32_t i = 0; i < attributes->cFuncs; ++i) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(i, &desc)) || !desc) continue;
    MemberInfo member;
    member.dispid = desc->memid;
    member.described = true;
    for (int16_t p = 0; p < desc->cParams; ++p) {
      uint16_t flags = desc->lprgelemdescParam[p].paramdesc.wParamFlags;
      // A parameter that is both in and out counts as an argument, because the caller has to
      // supply its value.
      member.isOut.push_back((flags & PARAMFLAG_FOUT) && !(flags & PARAMFLAG_FIN));
    }
    Bstr name;
    uint32_t names = 0;
    // Room for one name is enough: GetNames puts the method's own name first and the parameter
    // names after it.
    if (SUCCEEDED(info->GetNames(desc->memid, name.put(), 1, &names)) && names == 1)
      member.name = quillory::ToUtf8(name.view());
    // The description belongs to the type information and must be given back, so everything needed
    // from it has been copied into member by now.
    info->ReleaseFuncDesc(desc);
    members[member.dispid] = std::move(member);
  }
  info->ReleaseTypeAttr(attributes);
  return members;
}

} // namespace

std::shared_ptr<DispatchClient> DispatchClient::Create(const std::string& name, Failure* failure) {
  CLSID clsid{};
  if (name.starts_with("{")) {
    const HRESULT hr = qyGUIDFromString(name.c_str(), &clsid);
    if (FAILED(hr)) {
      *failure = {hr, -1, Quoted(name) + ": not a class identifier of the form "
                              "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (" + Describe(hr) + ")"};
      return nullptr;
    }
  } else {
    const HRESULT hr = qyCLSIDFromProgID(quillory::FromUtf8(name).c_str(), &clsid);
    if (FAILED(hr)) {
      *failure = MakeFailure(hr, Quoted(name));
      return nullptr;
    }
  }
  auto client = std::make_shared<DispatchClient>();
  client->name_ = name;
  const HRESULT hr = qyCoCreateInstance(clsid, nullptr, IID_IDispatch, client->dispatch_.put_void());
  if (FAILED(hr)) {
    *failure = MakeFailure(hr, "cannot create " + Quoted(name));
    return nullptr;
  }
  client->members_ = ReadMembers(client->dispatch_.get());
  return client;
}

// The object itself resolves the name, so methods absent from the map can be called too. A
// described member comes back with the name from the type information, not as the caller typed it.
std::optional<MemberInfo> DispatchClient::Find(const std::string& member) const {
  std::u16string wide = quillory::FromUtf8(member);
  LPOLESTR names[] = {wide.data()};
  DISPID dispid = DISPID_UNKNOWN;
  if (FAILED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid))) return std::nullopt;
  auto it = members_.find(dispid);
  if (it != members_.end()) return it->second;
  return MemberInfo{dispid, member, false, {}};
}

std::vector<std::string> DispatchClient::MemberNames() const {
  std::vector<std::string> names;
  for (const auto& [dispid, member] : members_)
    if (!member.name.empty()) names.push_back(member.name);
  std::sort(names.begin(), names.end());
  return names;
}

bool DispatchClient::Call(const MemberInfo& member, VariantArray& arguments, std::unique_ptr<VariantArray>* outputs,
                          Failure* failure) const {
  const size_t total = member.isOut.size();
  const size_t outCount = static_cast<size_t>(std::count(member.isOut.begin(), member.isOut.end(), true));
  // GetCharsWidth has three parameters, one of them out. With two arguments 2 + 1 equals 3, so a
  // slot is added; with three, or a wrong number, they go through as given and the object judges
  // them.
  const bool addOutputs = member.described && outCount > 0 && arguments.size() + outCount == total;
  const size_t n = addOutputs ? total : arguments.size();
  *outputs = std::make_unique<VariantArray>(addOutputs ? outCount : 0);

  // rgvarg holds the arguments last one first. The slots take the
  // arguments over; out-parameters point at the output VARIANTs.
  VariantArray slots(n);
  std::vector<int> callerIndex(n, -1);
  size_t nextArgument = 0, nextOutput = 0;
  for (size_t i = 0; i < n; ++i) {
    // Call order is reversed here: with n = 3, argument 0 goes to slot 2 and argument 2 to slot 0.
    VARIANT& slot = slots[n - 1 - i];
    if (addOutputs && member.isOut[i]) {
      // The slot only points at the output, so clearing the slots at the end leaves the returned
      // value intact.
      slot.vt = VT_BYREF | VT_VARIANT;
      slot.pvarVal = &(**outputs)[nextOutput++];
    } else {
      callerIndex[i] = static_cast<int>(nextArgument);
      // Moves the value bit by bit without copying what it owns. The source is then reset to
      // empty, or both arrays would free the same string.
      std::memcpy(&slot, &arguments[nextArgument], sizeof(VARIANT));
      qyVariantInit(&arguments[nextArgument++]);
    }
  }
  DISPPARAMS params{slots.data(), nullptr, static_cast<uint32_t>(n), 0};
  EXCEPINFO exception{};
  uint32_t argError = 0;
  quillory::com::Variant result;
  HRESULT hr = dispatch_->Invoke(member.dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                 result.get(), &exception, &argError);
  // The caller of Invoke owns these strings, so they are freed before the result is looked at, on
  // success and failure alike.
  qySysFreeString(exception.bstrSource);
  qySysFreeString(exception.bstrDescription);
  qySysFreeString(exception.bstrHelpFile);
  if (SUCCEEDED(hr)) return true;

  failure->hr = hr;
  std::string text = member.name + ": " + Describe(hr);
  if (hr == DISP_E_BADPARAMCOUNT && member.described) {
    text += " (it takes " + std::to_string(total - outCount) + " argument" + (total - outCount == 1 ? "" : "s");
    if (outCount > 0) text += " and returns " + std::to_string(outCount) + " value" + (outCount == 1 ? "" : "s");
    text += ", " + std::to_string(arguments.size()) + " given)";
  }
  // The object counts the bad argument in slot order, so the index is turned back: n = 3 and
  // argError 0 mean the last argument. The test against n also keeps the subtraction from wrapping
  // when there are no arguments.
  if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW || hr == DISP_E_PARAMNOTFOUND) && argError < n) {
    size_t natural = n - 1 - argError;
    failure->argument = callerIndex[natural];
    // An added output slot has index -1 and is not reported, as the caller never passed it. The
    // text counts from 1, the field from 0.
    if (failure->argument >= 0) text += " (argument " + std::to_string(failure->argument + 1) + ")";
  }
  if (hr == DISP_E_EXCEPTION) text += " (" + Describe(exception.scode) + ")";
  failure->text = text;
  return false;
}

} // namespace pressmarkauto::python
